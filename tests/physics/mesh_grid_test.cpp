// Grid meshes answer box and ray queries from a grid over their tree's
// leaves: every query must meet the same triangles in the same order as
// Bullet's tree walk, and a world's rays must hit bit for bit the same.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/physics/mesh_grid.h"
#include "platform/physics/vehicle_raycaster.h"

namespace kv::phys {
namespace {

// Rolling ground of small triangles, long thin strips across it, a steep
// wall and big slabs: leaves of every size, many reaching over several cells.
struct Ground {
  std::vector<float> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;

  Ground() {
    auto vertex = [&](float x, float y, float z) {
      vertices.insert(vertices.end(), {x, y, z});
      return static_cast<int>(vertices.size() / 3 - 1);
    };
    constexpr int n = 80;
    constexpr float step = 2.5f;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const float x = -100.0f + step * static_cast<float>(i), z = -100.0f + step * static_cast<float>(j);
        vertex(x, 0.7f * std::sin(0.31f * x) * std::cos(0.17f * z), z);
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    std::mt19937 random(3);
    std::uniform_real_distribution<float> at(-95.0f, 95.0f);
    for (int k = 0; k < 60; ++k) {  // long strips at all angles
      const float x = at(random), z = at(random), a = 0.1f * static_cast<float>(k);
      const float dx = 40.0f * std::cos(a), dz = 40.0f * std::sin(a);
      const int p = vertex(x, 0.5f, z), q = vertex(x + dx, 0.6f, z + dz), r = vertex(x + 0.3f, 0.5f, z + 0.4f);
      indices.insert(indices.end(), {p, q, r});
    }
    for (int k = 0; k < 8; ++k) {  // a wall and slabs
      const float x = -80.0f + 20.0f * static_cast<float>(k);
      const int p = vertex(x, -2.0f, 10.0f), q = vertex(x + 20.0f, -2.0f, 10.0f), r = vertex(x, 6.0f, 10.0f);
      const int s = vertex(x, 1.0f, -60.0f), t = vertex(x + 19.0f, 1.2f, -60.0f), u = vertex(x + 5.0f, 1.1f, -30.0f);
      indices.insert(indices.end(), {p, q, r, s, t, u});
    }
    array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices.size() / 3), vertices.data(), static_cast<int>(3 * sizeof(float)));
  }
};

// Every triangle a query hands over: its index and corners, bit for bit.
struct Recorder : btTriangleCallback {
  std::vector<float> seen;
  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    seen.push_back(static_cast<float>(partId));
    seen.push_back(static_cast<float>(triangleIndex));
    for (int j = 0; j < 3; ++j) seen.insert(seen.end(), {triangle[j].x(), triangle[j].y(), triangle[j].z()});
  }
};

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

TEST(GridMesh, BoxesAndRaysMeetTheTrianglesOfTheTreeInItsOrder) {
  Ground ground;
  btBvhTriangleMeshShape tree(ground.array.get(), true, true);
  GridMeshShape grid(ground.array.get(), true);
  grid.BuildGrid();
  ASSERT_TRUE(grid.hasGrid());
  std::mt19937 random(11);
  std::uniform_real_distribution<float> at(-110.0f, 110.0f), size(0.0f, 1.0f), lean(-1.0f, 1.0f);
  int met = 0;
  for (int k = 0; k < 3000; ++k) {
    // Boxes from a wheel's to wider than the grid answers itself, some outside the mesh.
    const float reach = k % 10 == 0 ? 60.0f * size(random) : 3.0f * size(random);
    const btVector3 centre(at(random), 3.0f * lean(random), at(random));
    const btVector3 half(reach * size(random), reach * size(random), reach * size(random));
    Recorder fromTree, fromGrid;
    tree.processAllTriangles(&fromTree, centre - half, centre + half);
    grid.processAllTriangles(&fromGrid, centre - half, centre + half);
    ASSERT_TRUE(SameBits(fromTree.seen, fromGrid.seen)) << "box " << k;
    met += fromTree.seen.empty() ? 0 : 1;

    // Wheel rays straight and leaning down, long rays at any angle, rays along an axis.
    const btVector3 from(at(random), 4.0f + 3.0f * lean(random), at(random));
    btVector3 to = from + btVector3(0.3f * lean(random), -6.0f, 0.3f * lean(random));
    if (k % 7 == 0) to = from + btVector3(80.0f * lean(random), -8.0f * size(random), 80.0f * lean(random));
    if (k % 11 == 0) to = from + btVector3(0, -6.0f, 0);
    if (k % 13 == 0) to = from + btVector3(0, 0, 5.0f);
    Recorder rayTree, rayGrid;
    tree.performRaycast(&rayTree, from, to);
    grid.Raycast(&rayGrid, from, to);
    ASSERT_TRUE(SameBits(rayTree.seen, rayGrid.seen)) << "ray " << k;
  }
  EXPECT_GT(met, 1000);  // most queries meet triangles
}

// A mesh's box made in one pass is the one Bullet finds by its support
// corners, bit for bit: ties between +0 and -0 go to the first corner.
TEST(GridMesh, APremadeBoxIsTheShapesOwn) {
  Ground ground;
  const std::vector<std::vector<float>> smalls = {
      {0.0f, -0.0f, 1.0f, -0.0f, 0.0f, -1.0f, 2.0f, 0.5f, -0.0f},
      {-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, -0.0f, -0.0f},
      {3.0f, 1.0f, -2.0f, 3.0f, 1.0f, -2.0f, -5.0f, 1.0f, 7.0f},
  };
  std::vector<std::pair<std::vector<float>, std::vector<int>>> meshes = {{ground.vertices, ground.indices}};
  for (const auto& v : smalls) meshes.push_back({v, {0, 1, 2}});
  for (auto& [vertices, indices] : meshes) {
    const int triangles = static_cast<int>(indices.size() / 3), corners = static_cast<int>(vertices.size() / 3);
    btTriangleIndexVertexArray plain(triangles, indices.data(), 3 * sizeof(int), corners, vertices.data(), 3 * sizeof(float));
    btTriangleIndexVertexArray premade(triangles, indices.data(), 3 * sizeof(int), corners, vertices.data(), 3 * sizeof(float));
    PremakeMeshBox(premade, vertices.data(), indices.data(), indices.size() / 3);
    ASSERT_TRUE(premade.hasPremadeAabb());
    btBvhTriangleMeshShape a(&plain, true, true);
    GridMeshShape b(&premade, true);
    EXPECT_EQ(std::memcmp(a.getLocalAabbMin().m_floats, b.getLocalAabbMin().m_floats, 3 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(a.getLocalAabbMax().m_floats, b.getLocalAabbMax().m_floats, 3 * sizeof(float)), 0);
  }
}

// The box under a transform is Bullet's own, asked again, under another
// transform, and after the margin or the scaling changed.
TEST(GridMesh, TheBoxFollowsTheTransformTheMarginAndTheScaling) {
  Ground ground, again;  // a mesh each: the scaling belongs to the mesh
  btBvhTriangleMeshShape tree(ground.array.get(), true, true);
  GridMeshShape grid(again.array.get(), true);
  grid.BuildGrid();
  const btTransform poses[] = {btTransform::getIdentity(),
                               btTransform(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(3, -1, 2)),
                               btTransform(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(3, -1, 2.5f))};
  auto same = [&](const btTransform& t) {
    btVector3 aMin, aMax, bMin, bMax;
    tree.getAabb(t, aMin, aMax);
    grid.getAabb(t, bMin, bMax);
    return std::memcmp(aMin.m_floats, bMin.m_floats, 3 * sizeof(float)) == 0 &&
           std::memcmp(aMax.m_floats, bMax.m_floats, 3 * sizeof(float)) == 0;
  };
  for (int round = 0; round < 2; ++round)
    for (const btTransform& t : poses) EXPECT_TRUE(same(t)) << round;
  tree.setMargin(0.5f);
  grid.setMargin(0.5f);
  EXPECT_TRUE(same(poses[2]));
  tree.setLocalScaling(btVector3(2, 1, 2));
  grid.setLocalScaling(btVector3(2, 1, 2));
  EXPECT_TRUE(same(poses[2]));
  // and the grid goes on answering over the tree built for the new scaling
  Recorder fromTree, fromGrid;
  tree.processAllTriangles(&fromTree, btVector3(10, -5, 10), btVector3(14, 5, 13));
  grid.processAllTriangles(&fromGrid, btVector3(10, -5, 10), btVector3(14, 5, 13));
  EXPECT_FALSE(fromTree.seen.empty());
  EXPECT_TRUE(SameBits(fromTree.seen, fromGrid.seen));
}

// Two worlds of the same objects, one with Bullet's meshes and one with grid
// meshes (one of them turned and moved): Bullet's ray test in the first and
// CastRay and CastClosestRay in the second report the same object, fraction,
// point and normal. Two boxes are twins in the same place, so some rays meet
// two objects at the very same fraction, where the first in Bullet's order wins.
TEST(GridMesh, WorldRaysHitAsBulletsOwn) {
  Ground ground;
  struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    void Add(std::unique_ptr<btCollisionShape> shape, const btTransform& pose) {
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shape.get());
      object->setWorldTransform(pose);
      object->setUserIndex(static_cast<int>(objects.size()));
      world.addCollisionObject(object.get());
      shapes.push_back(std::move(shape));
      objects.push_back(std::move(object));
    }
  };
  const btTransform still = btTransform::getIdentity();
  const btTransform turned(btQuaternion(btVector3(0, 1, 0), 0.7f), btVector3(15.0f, -0.4f, -8.0f));
  Scene bullet, ours;
  for (Scene* s : {&bullet, &ours}) {
    const bool grids = s == &ours;
    for (const btTransform& pose : {still, turned}) {
      if (grids) {
        auto mesh = std::make_unique<GridMeshShape>(ground.array.get(), true);
        mesh->BuildGrid();
        s->Add(std::move(mesh), pose);
      } else {
        s->Add(std::make_unique<btBvhTriangleMeshShape>(ground.array.get(), true, true), pose);
      }
    }
    for (int k = 0; k < 12; ++k)
      s->Add(std::make_unique<btBoxShape>(btVector3(1.0f, 0.5f, 2.0f)),
             btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f * static_cast<float>(k)),
                         btVector3(-60.0f + 10.0f * static_cast<float>(k), 0.4f, 5.0f * static_cast<float>(k % 4))));
    s->Add(std::make_unique<btBoxShape>(btVector3(1.0f, 0.5f, 2.0f)), s->objects[5]->getWorldTransform());
    s->world.updateAabbs();
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<float> at(-100.0f, 100.0f), lean(-1.0f, 1.0f);
  const btVector3 twin = ours.objects[5]->getWorldTransform().getOrigin();
  int hits = 0, twinHits = 0;
  for (int k = 0; k < 4000; ++k) {
    btVector3 from(at(random), 3.0f + 2.0f * lean(random), at(random));
    if (k % 10 == 1) from = twin + btVector3(0.8f * lean(random), 3.0f, 0.8f * lean(random));  // down onto the twins
    const btVector3 to = k % 5 == 0 ? from + btVector3(50.0f * lean(random), -4.0f, 50.0f * lean(random))
                                    : from + btVector3(0.2f * lean(random), -7.0f, 0.2f * lean(random));
    btCollisionWorld::ClosestRayResultCallback a(from, to), b(from, to), c(from, to);
    bullet.world.rayTest(from, to, a);
    CastRay(ours.world, from, to, b);
    CastClosestRay(ours.world, from, to, c);
    ASSERT_EQ(a.hasHit(), b.hasHit()) << "ray " << k;
    ASSERT_EQ(a.hasHit(), c.hasHit()) << "ray " << k;
    if (!a.hasHit()) continue;
    ++hits;
    const int who = a.m_collisionObject->getUserIndex();
    twinHits += who == 5 || who == 14 ? 1 : 0;
    auto bits = [](const btCollisionWorld::ClosestRayResultCallback& r) {
      return std::vector<float>{r.m_closestHitFraction, r.m_hitPointWorld.x(),  r.m_hitPointWorld.y(),
                                r.m_hitPointWorld.z(),  r.m_hitNormalWorld.x(), r.m_hitNormalWorld.y(),
                                r.m_hitNormalWorld.z()};
    };
    for (const auto* other : {&b, &c}) {
      EXPECT_EQ(a.m_collisionObject->getUserIndex(), other->m_collisionObject->getUserIndex()) << "ray " << k;
      ASSERT_EQ(std::memcmp(bits(a).data(), bits(*other).data(), 7 * sizeof(float)), 0) << "ray " << k;
    }
  }
  EXPECT_GT(hits, 3000);
  EXPECT_GT(twinHits, 100);
}

// Compound bodies (a box off their centre, as a bike's chassis) flung over a
// grid mesh, in a world with the grid's pair algorithm and in one with
// Bullet's own: they fly, land, bounce, slide and rest the same, bit for bit.
TEST(GridMesh, CompoundBodiesOverAMeshMoveAsWithBulletsOwnPairs) {
  Ground ground;
  struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    GridMeshShape mesh;
    btCollisionObject meshObject;
    btBoxShape box{btVector3(0.2f, 0.3f, 0.8f)};
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    Scene(btTriangleIndexVertexArray* array, bool gridPairs) : mesh(array, true) {
      if (gridPairs) RegisterGridPairs(dispatcher, config);
      mesh.BuildGrid();
      meshObject.setCollisionShape(&mesh);
      world.addCollisionObject(&meshObject);
      for (int k = 0; k < 6; ++k) {
        auto compound = std::make_unique<btCompoundShape>();
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.45f, 0)), &box);
        btVector3 inertia;
        compound->calculateLocalInertia(150.0f, inertia);
        const btTransform start(btQuaternion(btVector3(0.3f, 1, 0.2f).normalized(), 0.5f * static_cast<float>(k)),
                                btVector3(-50.0f + 17.0f * static_cast<float>(k), 2.0f + static_cast<float>(k), -20.0f));
        auto body = std::make_unique<btRigidBody>(150.0f, nullptr, compound.get(), inertia);
        body->setWorldTransform(start);
        body->setLinearVelocity(btVector3(4.0f, 1.0f, 9.0f + static_cast<float>(k)));
        body->setAngularVelocity(btVector3(0.5f, 2.0f, -1.0f));
        world.addRigidBody(body.get());
        compounds.push_back(std::move(compound));
        bodies.push_back(std::move(body));
      }
    }
    ~Scene() {
      for (auto& b : bodies) world.removeRigidBody(b.get());
      world.removeCollisionObject(&meshObject);
    }
  };
  Scene bullet(ground.array.get(), false), ours(ground.array.get(), true);
  int touching = 0;
  for (int step = 0; step < 600; ++step) {
    bullet.world.stepSimulation(0.01f, 0, 0.01f);
    ours.world.stepSimulation(0.01f, 0, 0.01f);
    for (size_t k = 0; k < bullet.bodies.size(); ++k) {
      const btTransform& a = bullet.bodies[k]->getWorldTransform();
      const btTransform& b = ours.bodies[k]->getWorldTransform();
      const float fa[] = {a.getOrigin().x(), a.getOrigin().y(), a.getOrigin().z(), a.getRotation().x(),
                          a.getRotation().y(), a.getRotation().z(), a.getRotation().w()};
      const float fb[] = {b.getOrigin().x(), b.getOrigin().y(), b.getOrigin().z(), b.getRotation().x(),
                          b.getRotation().y(), b.getRotation().z(), b.getRotation().w()};
      ASSERT_EQ(std::memcmp(fa, fb, sizeof fa), 0) << "body " << k << " step " << step;
    }
    for (int m = 0; m < bullet.dispatcher.getNumManifolds(); ++m)
      touching += bullet.dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0 ? 1 : 0;
  }
  // They did meet the ground, and spent time in the air.
  EXPECT_GT(touching, 600);
  EXPECT_LT(touching, 6 * 600);
}

}  // namespace
}  // namespace kv::phys
