// Raycast vehicles over btRaycastVehicle. Bullet wants suspension stiffness
// and damping per kilogram of chassis and brakes as impulses; the game talks
// newtons per metre and newton metres, converted here before every step.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/world_impl.h"

namespace kv::phys {
namespace {

// Wheel axle -x with forward +z makes Bullet's drive direction up x axle = +z,
// and positive steering turn towards +x.
const btVector3 kWheelDirection(0, -1, 0);
const btVector3 kWheelAxle(-1, 0, 0);
// Bullet keeps a fraction of the wheel spin each step: undo it for rpm.
constexpr float kSpinKeep = 0.99f;

void ConfigureWheel(btWheelInfo& info, const WheelDesc& d, const BodyRecord& chassis) {
  const float mass = chassis.mass;
  info.m_chassisConnectionPointCS = ToBt(d.connectionPoint) - chassis.centreOfMass;
  info.m_suspensionRestLength1 = d.suspensionRestLength;
  info.m_maxSuspensionTravelCm = d.suspensionTravel * 100.0f;
  info.m_wheelsRadius = d.radius;
  info.m_suspensionStiffness = d.suspensionStiffness / mass;
  info.m_wheelsDampingCompression = d.dampingCompression / mass;
  info.m_wheelsDampingRelaxation = d.dampingRelaxation / mass;
  info.m_maxSuspensionForce = d.maxSuspensionForce;
  info.m_frictionSlip = d.frictionSlip;
  info.m_rollInfluence = d.rollInfluence;
}

// Torque about the chassis forward axis that turns its up axis to the target lean.
btVector3 StabiliserTorque(const VehicleRecord& v, const btRigidBody& body) {
  const btMatrix3x3& basis = body.getCenterOfMassTransform().getBasis();
  const btVector3 forward = basis.getColumn(2);
  const btVector3 up = basis.getColumn(1);
  btVector3 level = btVector3(0, 1, 0) - forward * forward.y();
  if (level.length2() < 1e-6f) return btVector3(0, 0, 0);  // pointing straight up or down
  level.normalize();
  const btVector3 levelRight = level.cross(forward);
  const float lean = v.leanDegrees * std::numbers::pi_v<float> / 180.0f;
  const btVector3 target = level * std::cos(lean) + levelRight * std::sin(lean);
  const float error = std::atan2(up.cross(target).dot(forward), up.dot(target));
  const float rate = body.getAngularVelocity().dot(forward);
  return forward * (v.stabiliserStiffness * error - v.stabiliserDamping * rate);
}

}  // namespace

void World::Impl::PrepareVehicles(float dt) {
  vehicles.ForEach([&](VehicleRecord& v) {
    if (!v.inWorld) return;
    BodyRecord* chassis = Get(v.chassis);
    btRaycastVehicle& rv = *v.vehicle;
    for (int i = 0; i < rv.getNumWheels(); ++i) {
      const WheelDesc& d = v.wheels[static_cast<size_t>(i)];
      const WheelControl& c = v.controls[static_cast<size_t>(i)];
      btWheelInfo& info = rv.getWheelInfo(i);
      ConfigureWheel(info, d, *chassis);
      // Bullet ignores the brake while the engine pushes: the brake wins here.
      const bool braking = c.brakeTorque > 0.0f;
      info.m_engineForce = braking ? 0.0f : c.motorTorque / d.radius;
      info.m_brake = braking ? c.brakeTorque / d.radius * dt : 0.0f;
      info.m_steering = c.steerDegrees * std::numbers::pi_v<float> / 180.0f;
    }
    if (v.stabiliserStiffness > 0.0f || v.stabiliserDamping > 0.0f) {
      chassis->body->applyTorque(StabiliserTorque(v, *chassis->body));
    }
    const uint32_t mask = layerMasks[chassis->layer];
    v.raycaster->Prepare(chassis->body.get(), mask, rv.getNumWheels());
  });
}

void World::Impl::SyncVehicles(BodyId chassisId) {
  const BodyRecord* chassis = Get(chassisId);
  vehicles.ForEach([&](VehicleRecord& v) {
    if (!(v.chassis == chassisId)) return;
    const bool run = chassis && chassis->inWorld && chassis->IsDynamic();
    if (run == v.inWorld) return;
    if (run) {
      world->addAction(v.vehicle.get());
      chassis->body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      world->removeAction(v.vehicle.get());
    }
    v.inWorld = run;
  });
}

void World::Impl::RemoveVehiclesOf(BodyId chassis) {
  std::vector<VehicleId> doomed;
  vehicles.ForEach([&](VehicleRecord& v) {
    if (v.chassis == chassis) doomed.push_back(v.id);
  });
  for (VehicleId id : doomed) {
    VehicleRecord* v = vehicles.Get(id);
    if (v->inWorld) world->removeAction(v->vehicle.get());
    vehicles.Erase(id);
  }
  if (BodyRecord* r = Get(chassis)) r->vehicleCount = 0;
}

VehicleId World::AddVehicle(const VehicleDesc& desc) {
  Impl& w = *impl_;
  w.Guard("AddVehicle");
  BodyRecord* chassis = w.Get(desc.chassis);
  if (!chassis || !chassis->IsDynamic()) {
    Log("physics: a vehicle needs a dynamic chassis body");
    return {};
  }
  if (desc.wheels.empty()) {
    Log("physics: a vehicle needs at least one wheel");
    return {};
  }
  auto record = std::make_unique<VehicleRecord>();
  VehicleRecord& v = *record;
  v.chassis = desc.chassis;
  v.stabiliserStiffness = std::max(desc.stabiliserStiffness, 0.0f);
  v.stabiliserDamping = std::max(desc.stabiliserDamping, 0.0f);
  v.wheels = desc.wheels;
  v.controls.resize(desc.wheels.size());
  v.raycaster = std::make_unique<WheelRaycaster>(w.world.get());
  btRaycastVehicle::btVehicleTuning tuning;
  v.vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis->body.get(), v.raycaster.get());
  v.vehicle->setCoordinateSystem(0, 1, 2);
  for (const WheelDesc& d : desc.wheels) {
    btWheelInfo& info = v.vehicle->addWheel(ToBt(d.connectionPoint) - chassis->centreOfMass, kWheelDirection,
                                            kWheelAxle, d.suspensionRestLength, d.radius, tuning, d.steer);
    ConfigureWheel(info, d, *chassis);
  }
  chassis->vehicleCount++;
  const VehicleId id = w.vehicles.Insert(std::move(record));
  w.SyncVehicles(desc.chassis);
  return id;
}

void World::RemoveVehicle(VehicleId id) {
  Impl& w = *impl_;
  w.Guard("RemoveVehicle");
  VehicleRecord* v = w.vehicles.Get(id);
  if (!v) return;
  if (v->inWorld) w.world->removeAction(v->vehicle.get());
  if (BodyRecord* chassis = w.Get(v->chassis)) {
    if (--chassis->vehicleCount == 0 && chassis->IsDynamic()) {
      chassis->body->forceActivationState(ACTIVE_TAG);
    }
  }
  w.vehicles.Erase(id);
}

bool World::IsValid(VehicleId id) const { return impl_->vehicles.Get(id) != nullptr; }

int World::WheelCount(VehicleId id) const {
  const VehicleRecord* v = impl_->vehicles.Get(id);
  return v ? static_cast<int>(v->wheels.size()) : 0;
}

void World::SetVehicleInput(VehicleId id, const VehicleInput& input) {
  impl_->Guard("SetVehicleInput");
  VehicleRecord* v = impl_->vehicles.Get(id);
  if (!v) return;
  for (size_t i = 0; i < v->wheels.size(); ++i) {
    WheelControl& c = v->controls[i];
    c.motorTorque = v->wheels[i].drive ? input.motorTorque : 0.0f;
    c.brakeTorque = std::max(input.brakeTorque, 0.0f);
    c.steerDegrees = v->wheels[i].steer ? input.steerAngle : 0.0f;
  }
  v->leanDegrees = input.leanAngle;
}

void World::SetWheelMotorTorque(VehicleId id, int wheel, float newtonMetres) {
  impl_->Guard("SetWheelMotorTorque");
  VehicleRecord* v = impl_->vehicles.Get(id);
  if (!v || wheel < 0 || static_cast<size_t>(wheel) >= v->wheels.size()) return;
  v->controls[static_cast<size_t>(wheel)].motorTorque = newtonMetres;
}

void World::SetWheelBrakeTorque(VehicleId id, int wheel, float newtonMetres) {
  impl_->Guard("SetWheelBrakeTorque");
  VehicleRecord* v = impl_->vehicles.Get(id);
  if (!v || wheel < 0 || static_cast<size_t>(wheel) >= v->wheels.size()) return;
  v->controls[static_cast<size_t>(wheel)].brakeTorque = std::max(newtonMetres, 0.0f);
}

void World::SetWheelSteerAngle(VehicleId id, int wheel, float degrees) {
  impl_->Guard("SetWheelSteerAngle");
  VehicleRecord* v = impl_->vehicles.Get(id);
  if (!v || wheel < 0 || static_cast<size_t>(wheel) >= v->wheels.size()) return;
  v->controls[static_cast<size_t>(wheel)].steerDegrees = degrees;
}

void World::SetLeanAngle(VehicleId id, float degrees) {
  impl_->Guard("SetLeanAngle");
  VehicleRecord* v = impl_->vehicles.Get(id);
  if (v) v->leanDegrees = degrees;
}

WheelState World::Wheel(VehicleId id, int wheel) const {
  WheelState s;
  const VehicleRecord* v = impl_->vehicles.Get(id);
  if (!v || wheel < 0 || static_cast<size_t>(wheel) >= v->wheels.size()) return s;
  const btWheelInfo& info = v->vehicle->getWheelInfo(wheel);
  const WheelControl& c = v->controls[static_cast<size_t>(wheel)];
  const btRigidBody& chassis = *v->vehicle->getRigidBody();
  constexpr float pi = std::numbers::pi_v<float>;
  s.steerAngle = info.m_steering * 180.0f / pi;
  s.position = ToKv(info.m_worldTransform.getOrigin());
  s.rotation = ToKv(info.m_worldTransform.getRotation());
  s.rpm = info.m_deltaRotation / (kSpinKeep * impl_->lastDt) * 60.0f / (2.0f * pi);
  if (!info.m_raycastInfo.m_isInContact) return s;
  s.grounded = true;
  s.hitPoint = ToKv(info.m_raycastInfo.m_contactPointWS);
  s.hitNormal = ToKv(info.m_raycastInfo.m_contactNormalWS);
  s.groundBody = v->raycaster->Ground(wheel);
  s.compression = info.getSuspensionRestLength() - info.m_raycastInfo.m_suspensionLength;
  // Sideways speed of the patch: the axle direction flattened onto the ground.
  const btVector3& n = info.m_raycastInfo.m_contactNormalWS;
  btVector3 side = info.m_worldTransform.getBasis().getColumn(0);
  side -= n * side.dot(n);
  if (side.length2() > 1e-8f) {
    side.normalize();
    const btVector3 velocity = chassis.getVelocityInLocalPoint(info.m_raycastInfo.m_contactPointWS -
                                                               chassis.getCenterOfMassPosition());
    s.sidewaysSlip = velocity.dot(side);
  }
  // Bullet scales the tyre impulse by skidInfo (1: full grip) when it slides.
  const float lost = 1.0f - std::clamp(static_cast<float>(info.m_skidInfo), 0.0f, 1.0f);
  if (c.brakeTorque > 0.0f) {
    s.forwardSlip = -lost;
  } else if (c.motorTorque != 0.0f) {
    s.forwardSlip = lost;
  }
  return s;
}

float World::ForwardSpeed(VehicleId id) const {
  const VehicleRecord* v = impl_->vehicles.Get(id);
  if (!v) return 0.0f;
  const btRigidBody& chassis = *v->vehicle->getRigidBody();
  return chassis.getLinearVelocity().dot(chassis.getCenterOfMassTransform().getBasis().getColumn(2));
}

}  // namespace kv::phys
