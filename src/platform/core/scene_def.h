// Scene and template definitions as read from content files, checked and
// ready to be built into live objects.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {

struct ComponentDef {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  std::vector<std::pair<const FieldInfo*, Value>> fields;
};

struct ObjectDef {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  bool survivesLoads = false;  // marked to survive scene loads at creation
  Vec3 position{0};            // local, in world units
  Vec3 rotation{0};            // local Euler angles, in degrees
  Vec3 scale{1};
  std::vector<ComponentDef> components;
  std::vector<ObjectDef> children;
  std::string file;            // content file it came from, for messages
};

struct SceneDef {
  std::string name;
  std::string file;
  std::vector<ObjectDef> roots;
};

}  // namespace kv
