// Colliders, mass, centre of mass and inertia of a body, and the material
// hook that gives every contact the averaged friction and bounce of the two
// colliders involved.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/mesh_grid.h"
#include "platform/physics/shape_cache.h"
#include "platform/physics/world_impl.h"

namespace kv::phys {
namespace {

constexpr float kBoxMargin = 0.04f;  // Bullet's default convex margin, in metres

// For a mesh the index is a triangle number, but a mesh body has one collider, so it falls through
// to collider 0 instead of being taken for a collider index.
const ColliderRecord* MaterialOf(const btCollisionObject* object, int index) {
  const BodyRecord* r = RecordOf(object);
  if (!r || r->colliders.empty()) return nullptr;
  // Compound children report their child index; other shapes have one collider.
  if (r->colliders.size() > 1 && index >= 0 && static_cast<size_t>(index) < r->colliders.size()) {
    return &r->colliders[static_cast<size_t>(index)];
  }
  return &r->colliders[0];
}

// The rotation test is exact, so a barely turned collider counts as posed. That costs a vertex
// copy or a compound shape, not accuracy.
bool IsIdentity(const btTransform& t) {
  return t.getOrigin().fuzzyZero() && t.getRotation() == btQuaternion::getIdentity();
}

// Meshes smaller than this build their tree faster than a file is read.
constexpr size_t kCachedTreeTriangles = 2048;

bool BuildMesh(BodyRecord& r, const ColliderDesc& c, const std::string& cacheDir) {
  const size_t vertexCount = c.meshVertices.size();
  const size_t indexCount = c.meshIndices.size();
  // These checks run before r is written to, so a rejected mesh leaves the record untouched.
  if (vertexCount < 3 || indexCount < 3 || indexCount % 3 != 0) {
    Log("physics: a mesh collider needs at least one triangle and a multiple of three indices");
    return false;
  }
  for (uint32_t index : c.meshIndices) {
    // An index equal to the count is already out of range: three vertices allow 0 to 2.
    if (index >= vertexCount) {
      Log("physics: a mesh collider has an index past its vertex array");
      return false;
    }
  }
  const btTransform local = ToBt(c.position, c.rotation);
  const float* vertices = nullptr;
  const int* indices = nullptr;
  // The casts below are only valid while Vec3 is three packed floats and an index is as wide as an
  // int.
  static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(uint32_t) == sizeof(int));
  if (c.meshOwner && IsIdentity(local)) {
    // Kept alive by its owner: read in place (Bullet only reads the arrays).
    r.meshOwner = c.meshOwner;
    vertices = reinterpret_cast<const float*>(c.meshVertices.data());
    indices = reinterpret_cast<const int*>(c.meshIndices.data());
  } else {
    // The collider's local pose is baked into the copied vertices.
    r.meshVertices.reserve(vertexCount * 3);
    for (const Vec3& v : c.meshVertices) {
      const btVector3 p = local * ToBt(v);
      r.meshVertices.insert(r.meshVertices.end(), {p.x(), p.y(), p.z()});
    }
    r.meshIndices.assign(c.meshIndices.begin(), c.meshIndices.end());
    // Bullet stores these pointers rather than the data, so the record's vectors must not grow or
    // be freed while the shape exists.
    vertices = r.meshVertices.data();
    indices = r.meshIndices.data();
  }
  // The arguments are counts followed by byte strides, so 36 indices make 12 triangles. Bullet's
  // signature wants non-const pointers, hence the casts.
  r.meshArray = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(indexCount / 3), const_cast<int*>(indices), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(vertexCount), const_cast<float*>(vertices), static_cast<int>(3 * sizeof(float)));
  PremakeMeshBox(*r.meshArray, vertices, indices, indexCount / 3);
  const MeshView view{vertices, vertexCount, indices, indexCount};
  // The limit counts triangles, not indices: 6144 indices make 2048 triangles and just qualify.
  const bool cache = !cacheDir.empty() && indexCount / 3 >= kCachedTreeTriangles;
  if (cache) r.cachedTree = LoadCachedTree(cacheDir, view);
  if (r.cachedTree) {
    // Passing false skips building a tree, since the loaded one is attached next. The shape does
    // not own that tree, so r.cachedTree has to outlive it.
    auto shape = std::make_unique<GridMeshShape>(r.meshArray.get(), false);
    shape->setOptimizedBvh(r.cachedTree.get());
    shape->BuildGrid();
    r.shapes.push_back(std::move(shape));
  } else {
    auto shape = std::make_unique<GridMeshShape>(r.meshArray.get(), true);
    // On a cache miss the freshly built tree is stored for later loads. A failed store is only
    // logged, because the shape already has its own tree.
    if (cache && !StoreCachedTree(cacheDir, view, *shape->getOptimizedBvh()))
      Log("physics: the mesh tree cannot be kept in " + cacheDir);
    shape->BuildGrid();
    r.shapes.push_back(std::move(shape));
  }
  // The local pose is identity because it was baked into the vertices or was identity already.
  // Volume 0 does no harm, as UpdateMassProperties leaves meshes out of its mass sums.
  r.colliders.push_back(ColliderRecord{ShapeType::Mesh, btTransform::getIdentity(), 0.0f,
                                       c.friction, c.restitution});
  return true;
}

std::unique_ptr<btCollisionShape> BuildPrimitive(const ColliderDesc& c, float& volume) {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (c.type) {
    case ShapeType::Box: {
      // The floor turns zero or negative sizes into a tiny box, so its volume stays positive for
      // the mass shares.
      const Vec3 h = glm::max(c.halfExtents, Vec3(1e-3f));
      volume = 8.0f * h.x * h.y * h.z;
      auto box = std::make_unique<btBoxShape>(ToBt(h));
      // Thin boxes get a thinner margin so their faces stay where they were put.
      box->setMargin(std::min(kBoxMargin, 0.2f * std::min({h.x, h.y, h.z})));
      return box;
    }
    case ShapeType::Sphere: {
      const float radius = std::max(c.radius, 1e-3f);
      volume = 4.0f / 3.0f * pi * radius * radius * radius;
      return std::make_unique<btSphereShape>(radius);
    }
    case ShapeType::Capsule: {
      const float radius = std::max(c.radius, 1e-3f);
      // height covers the whole capsule while Bullet wants only the straight part: height 2 with
      // radius 0.5 leaves 1. A height below twice the radius gives a sphere.
      const float cylinder = std::max(c.height - 2.0f * radius, 0.0f);
      volume = pi * radius * radius * cylinder + 4.0f / 3.0f * pi * radius * radius * radius;
      return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
    // BuildColliders sends meshes to BuildMesh, so this case yields null and leaves volume as it
    // was.
    case ShapeType::Mesh:
      break;
  }
  return nullptr;
}

}  // namespace

bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int part0,
                      int index0, const btCollisionObjectWrapper* wrap1, int part1, int index1) {
  const ColliderRecord* m0 = MaterialOf(wrap0->getCollisionObject(), index0);
  const ColliderRecord* m1 = MaterialOf(wrap1->getCollisionObject(), index1);
  // Bullet's default multiplies the two values; here they are averaged, so 0.2 and 0.8 give 0.5
  // rather than 0.16. If either side has no record, Bullet's values stay.
  if (m0 && m1) {
    cp.m_combinedFriction = 0.5f * (m0->friction + m1->friction);
    cp.m_combinedRestitution = 0.5f * (m0->restitution + m1->restitution);
  }
  return false;
}

bool World::Impl::BuildColliders(BodyRecord& r, const BodyDesc& desc) {
  if (desc.colliders.empty()) {
    Log("physics: a body needs at least one collider");
    return false;
  }
  const bool hasMesh = std::any_of(desc.colliders.begin(), desc.colliders.end(),
                                   [](const ColliderDesc& c) { return c.type == ShapeType::Mesh; });
  if (hasMesh) {
    if (desc.colliders.size() != 1) {
      Log("physics: a mesh collider must be the only collider of its body");
      return false;
    }
    if (desc.type == BodyType::Dynamic) {
      Log("physics: mesh colliders need a static or kinematic body");
      return false;
    }
    return BuildMesh(r, desc.colliders[0], settings.shapeCacheDir);
  }
  for (const ColliderDesc& c : desc.colliders) {
    float volume = 0.0f;
    // Shapes and collider records are added in step, so one index names the same collider in both
    // and, later, in the compound. UpdateMassProperties and MaterialOf rely on that.
    r.shapes.push_back(BuildPrimitive(c, volume));
    r.colliders.push_back(
        ColliderRecord{c.type, ToBt(c.position, c.rotation), volume, c.friction, c.restitution});
  }
  return true;
}

void World::Impl::UpdateMassProperties(BodyRecord& r) {
  // The origin is read first, while r still holds the old centre of mass, so the body can be put
  // back around it at the end. Before the body exists there is no pose to keep.
  const btTransform origin = r.body ? r.OriginTransform() : btTransform::getIdentity();
  // This needs at least one shape, so BuildColliders must have succeeded before.
  btCollisionShape* root = r.shapes[0].get();
  btVector3 com(0, 0, 0);
  btVector3 inertia(0, 0, 0);

  if (!r.IsMesh()) {
    // Mass spreads over the colliders by volume.
    const size_t n = r.colliders.size();
    float totalVolume = 0.0f;
    for (const ColliderRecord& c : r.colliders) totalVolume += c.volume;
    std::vector<float> masses(n);
    for (size_t i = 0; i < n; ++i) {
      // Volumes 1 and 3 split mass 8 into 2 and 6. If the total is zero, each collider gets an
      // equal share, which avoids a division by zero.
      const float share = totalVolume > 0 ? r.colliders[i].volume / totalVolume : 1.0f / static_cast<float>(n);
      masses[i] = r.mass * share;
      // This sums to the weighted mean: origins at x = 0 and 4 with shares 0.25 and 0.75 put the
      // centre at x = 3.
      if (r.autoCentreOfMass) com += r.colliders[i].local.getOrigin() * share;
    }
    if (!r.autoCentreOfMass) com = r.customCentreOfMass;

    // Inertia about the centre of mass; products of inertia are dropped.
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < n; ++i) {
      btVector3 local;
      r.shapes[i]->calculateLocalInertia(masses[i], local);
      const btMatrix3x3& rot = r.colliders[i].local.getBasis();
      const btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
      // The shape's inertia is diagonal in its own axes; this turns it into the body's axes.
      const btMatrix3x3 rotated = rot * diag * rot.transpose();
      const btVector3 d = r.colliders[i].local.getOrigin() - com;
      const btScalar dd = d.dot(d);
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
          // The second term is the parallel axis rule: mass 2 at offset (3, 0, 0) adds nothing
          // about x and 18 about y and z.
          tensor[a][b] += rotated[a][b] + masses[i] * ((a == b ? dd : 0) - d[a] * d[b]);
        }
      }
    }
    inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);

    // Bullet takes a shape's origin as the centre of mass, so any offset or rotation needs a
    // compound to carry it. A single centred collider avoids that extra layer.
    const bool needCompound = n > 1 || !IsIdentity(r.colliders[0].local) || !com.fuzzyZero();
    if (needCompound) {
      // Moving the children by -com puts the compound's own origin at the centre of mass.
      const btTransform shift(btQuaternion::getIdentity(), -com);
      if (!r.compound) {
        // Above four children the compound gets its own bounding tree; smaller ones are simply
        // scanned.
        r.compound = std::make_unique<btCompoundShape>(n > 4, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) r.compound->addChildShape(shift * r.colliders[i].local, r.shapes[i].get());
      } else {
        for (size_t i = 0; i < n; ++i) {
          // The last argument refreshes the compound's bounds, so it is true only for the final
          // child, once the rest are in place.
          r.compound->updateChildTransform(static_cast<int>(i), shift * r.colliders[i].local, i + 1 == n);
        }
      }
      root = r.compound.get();
    }
  }

  r.localInertia = inertia;
  // On the first call there is no body yet, so the results are only stored in the record.
  if (!r.body) {
    r.centreOfMass = com;
    r.root = root;
    return;
  }

  // A reused compound keeps its address, so moving its children does not count as a new shape.
  // Only a switch between primitive and compound takes the body out of the world for the swap.
  const bool shapeChanged = r.root != root;
  const bool wasInWorld = r.inWorld;
  if (shapeChanged) {
    RemoveFromWorld(r);
    r.body->setCollisionShape(root);
    r.root = root;
  }
  r.centreOfMass = com;
  // Moving the centre of mass must not move the colliders: an unrotated body with its origin at x
  // = 10 and a centre 0.5 along x gets its Bullet frame at 10.5.
  const btTransform comTransform = origin * btTransform(btQuaternion::getIdentity(), com);
  r.body->setCenterOfMassTransform(comTransform);
  // Without this, interpolation would start from the old centre and show a jump.
  r.body->setInterpolationWorldTransform(comTransform);
  if (r.IsDynamic()) {
    r.body->setMassProps(r.mass, inertia);
    // setMassProps changes only the local inverse inertia; the world tensor has to be rebuilt from
    // it and the pose set above.
    r.body->updateInertiaTensor();
    // Bullet keeps gravity as a force, mass times acceleration, so a new mass calls for applying
    // it again.
    ApplyGravity(r);
  }
  if (shapeChanged && wasInWorld) {
    AddToWorld(r);
  } else if (r.inWorld) {
    // The body stayed in the world, so its broadphase box is refreshed by hand, and contacts
    // cached against the old frame are dropped.
    world->updateSingleAabb(r.body.get());
    DropContactCache(r, false);
  }
}

}  // namespace kv::phys
