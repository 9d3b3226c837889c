// A static "SideWalls" box across the road a few metres ahead of a bike, for a real wall contact.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"

namespace kvtest {

inline kv::GameObject* PutWallAhead(kv::World& world, const kv::Transform& bike, float metres) {
  kv::GameObject* wall = world.CreateObject("TestWall");
  wall->SetTag("SideWalls");
  wall->transform().SetPositionAndRotation(bike.position() + bike.forward() * metres + kv::Vec3(0, 1, 0),
                                           bike.rotation());
  wall->AddComponent<kv::BoxCollider>()->size = kv::Vec3(20, 2, 0.5f);  // metres: wider than any road
  return wall;
}

}  // namespace kvtest
