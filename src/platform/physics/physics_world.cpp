#include "platform/physics/physics_world.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/mesh_grid.h"
#include "platform/physics/world_impl.h"

namespace kv::phys {

bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int part0,
                      int index0, const btCollisionObjectWrapper* wrap1, int part1, int index1);

BodyRecord* RecordOf(const btCollisionObject* object) {
  return object ? static_cast<BodyRecord*>(object->getUserPointer()) : nullptr;
}

btTransform BodyRecord::OriginTransform() const {
  return body->getCenterOfMassTransform() * btTransform(btQuaternion::getIdentity(), -centreOfMass);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0) return false;
  if ((proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0) return false;
  const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
  // Two bodies of one object (a rigidbody's solid and trigger parts) never touch.
  const BodyRecord* ra = RecordOf(a);
  const BodyRecord* rb = RecordOf(b);
  if (ra && rb && ((ra->partOf.IsValid() && ra->partOf == rb->id) || (rb->partOf.IsValid() && rb->partOf == ra->id)))
    return false;
  const bool aTrigger = !a->hasContactResponse();
  const bool bTrigger = !b->hasContactResponse();
  if (aTrigger && bTrigger) return false;
  const bool aStatic = a->isStaticObject() && !a->isKinematicObject();
  const bool bStatic = b->isStaticObject() && !b->isKinematicObject();
  if (aStatic && bStatic) return false;
  const bool aDynamic = !a->isStaticOrKinematicObject();
  const bool bDynamic = !b->isStaticOrKinematicObject();
  // Kinematic bodies only meet solid non-dynamic bodies through a trigger.
  return aDynamic || bDynamic || aTrigger || bTrigger;
}

World::Impl::Impl(const WorldSettings& worldSettings) : settings(worldSettings) {
  layerMasks.fill(kAllLayers);
  // Bullet's default pools hold 4,096 contact manifolds and 4,096 collision
  // algorithms, 4.4 MB written through at start (each pool threads a free
  // list through every slot). A race of five bikes on a track keeps a few
  // dozen of each; past the pools Bullet takes each from the heap instead,
  // with the same results.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  RegisterGridPairs(*dispatcher, *config);
  broadphase = std::make_unique<btDbvtBroadphase>();
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                    config.get());
  world->setGravity(ToBt(settings.gravity));
  world->getSolverInfo().m_numIterations = settings.solverIterations > 0 ? settings.solverIterations : 1;
  // Sleeping and static bodies keep their bounds; the world updates the rest.
  world->setForceUpdateAllAabbs(false);
  // Per-collider friction and bounce; the hook only reads our own records.
  gContactAddedCallback = &CombineMaterials;
}

World::Impl::~Impl() {
  vehicles.ForEach([&](VehicleRecord& v) {
    if (v.inWorld) world->removeAction(v.vehicle.get());
  });
  bodies.ForEach([&](BodyRecord& r) {
    if (r.inWorld) world->removeRigidBody(r.body.get());
  });
}

void World::Impl::Guard(const char* call) const {
  if (!stepping) return;
  Log(std::string("physics: World::") + call +
      " was called while World::Step() is running; queue the change and apply it after Step() returns");
  std::abort();
}

BodyRecord* World::Impl::GetDynamic(BodyId id) const {
  BodyRecord* r = Get(id);
  return (r && r->inWorld && r->type == BodyType::Dynamic) ? r : nullptr;
}

void World::Impl::AddToWorld(BodyRecord& r) {
  if (r.inWorld || !r.enabled) return;
  const int group = static_cast<int>(1u << r.layer);
  const int mask = static_cast<int>(layerMasks[r.layer]);
  world->addRigidBody(r.body.get(), group, mask);
  r.inWorld = true;
}

void World::Impl::RemoveFromWorld(BodyRecord& r) {
  if (!r.inWorld) return;
  world->removeRigidBody(r.body.get());
  r.inWorld = false;
}

void World::Impl::Reinsert(BodyRecord& r) {
  if (!r.inWorld) return;
  RemoveFromWorld(r);
  AddToWorld(r);
}

void World::Impl::ApplyGravity(BodyRecord& r) {
  r.body->setGravity(r.useGravity ? ToBt(settings.gravity) : btVector3(0, 0, 0));
}

void World::Impl::DropContactCache(BodyRecord& r, bool touchingOnly) {
  btBroadphaseProxy* proxy = r.body->getBroadphaseHandle();
  if (!proxy) return;
  btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
  if (!touchingOnly) {
    cache->cleanProxyFromPairs(proxy, dispatcher.get());
    return;
  }
  btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
  btManifoldArray manifolds;
  for (int i = 0; i < pairs.size(); ++i) {
    btBroadphasePair& pair = pairs[i];
    if (!pair.m_algorithm || (pair.m_pProxy0 != proxy && pair.m_pProxy1 != proxy)) continue;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m) {
      if (manifolds[m]->getNumContacts() > 0) {
        cache->cleanOverlappingPair(pair, dispatcher.get());
        break;
      }
    }
  }
}

World::World(const WorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

World::~World() = default;

const std::vector<ContactEvent>& World::Step(float dt) {
  Impl& w = *impl_;
  w.Guard("Step");
  w.stepping = true;
  w.lastDt = dt;
  w.bodies.ForEach([&](BodyRecord& r) {
    if (!r.inWorld || r.type == BodyType::Static) return;
    btRigidBody& b = *r.body;
    r.preStepVelocity = b.getLinearVelocity();
    if (r.type != BodyType::Dynamic || !b.isActive()) return;
    // Drag: v *= 1 / (1 + drag * dt), before forces are integrated.
    if (r.linearDrag > 0) b.setLinearVelocity(b.getLinearVelocity() / (1.0f + r.linearDrag * dt));
    if (r.angularDrag > 0) b.setAngularVelocity(b.getAngularVelocity() / (1.0f + r.angularDrag * dt));
  });
  w.ApplySprings();
  w.PrepareVehicles(dt);
  w.world->stepSimulation(dt, 0, dt);
  w.contacts.Update(*w.dispatcher, w.settings.contactOffset, w.bodies, w.events);
  w.stepping = false;
  return w.events;
}

const std::vector<ContactEvent>& World::Events() const { return impl_->events; }

uint64_t World::HashState() const {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&](const btScalar* values, int count) {
    for (int i = 0; i < count; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &values[i], sizeof bits);
      for (int byte = 0; byte < 4; ++byte) {
        hash ^= (bits >> (8 * byte)) & 0xFFu;
        hash *= 1099511628211ull;
      }
    }
  };
  impl_->bodies.ForEach([&](const BodyRecord& r) {
    const btTransform& t = r.body->getCenterOfMassTransform();
    mix(t.getOrigin().m_floats, 3);
    for (int row = 0; row < 3; ++row) mix(t.getBasis()[row].m_floats, 3);
    mix(r.body->getLinearVelocity().m_floats, 3);
    mix(r.body->getAngularVelocity().m_floats, 3);
  });
  return hash;
}

void World::SetGravity(const Vec3& gravity) {
  impl_->Guard("SetGravity");
  impl_->settings.gravity = gravity;
  impl_->world->setGravity(ToBt(gravity));
  impl_->bodies.ForEach([&](BodyRecord& r) {
    impl_->ApplyGravity(r);
    if (r.inWorld && r.useGravity && r.IsDynamic()) r.body->activate();
  });
}

Vec3 World::Gravity() const { return impl_->settings.gravity; }

void World::SetLayerCollision(uint32_t layerA, uint32_t layerB, bool collide) {
  Impl& w = *impl_;
  w.Guard("SetLayerCollision");
  if (layerA >= kMaxLayers || layerB >= kMaxLayers) {
    Log("physics: SetLayerCollision with a layer outside 0..31 ignored");
    return;
  }
  if (LayersCollide(layerA, layerB) == collide) return;
  auto set = [&](uint32_t a, uint32_t b) {
    if (collide) {
      w.layerMasks[a] |= 1u << b;
    } else {
      w.layerMasks[a] &= ~(1u << b);
    }
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // Bullet filters pairs when they form: re-insert the affected bodies.
  w.bodies.ForEach([&](BodyRecord& r) {
    if (r.layer == layerA || r.layer == layerB) w.Reinsert(r);
  });
}

bool World::LayersCollide(uint32_t layerA, uint32_t layerB) const {
  if (layerA >= kMaxLayers || layerB >= kMaxLayers) return false;
  return (impl_->layerMasks[layerA] & (1u << layerB)) != 0;
}

uint32_t World::LayerMask(uint32_t layer) const {
  return layer < kMaxLayers ? impl_->layerMasks[layer] : 0u;
}

}  // namespace kv::phys
