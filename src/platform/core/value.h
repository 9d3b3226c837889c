// Field values read from content files, already checked against the field's
// kind, waiting to be assigned to a component.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kv {

struct ObjectDef;
// A template: an object tree defined in a content file, copied at run time.
using TemplateRef = std::shared_ptr<const ObjectDef>;

// A reference to an object of the same scene (or template), by path.
struct RefPath {
  std::string path;
  int index = 0;  // which component of the type, when an object has several
};

struct Value;
using ValueList = std::vector<Value>;

struct Value {
  std::variant<std::monostate, bool, double, std::string, std::vector<float>, RefPath, TemplateRef, ValueList> v;
};

}  // namespace kv
