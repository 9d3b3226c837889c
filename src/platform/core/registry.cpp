/*
 * Turns checked content values into component members and looks up the registered types those
 * members belong to. A field's assign function reaches one of the Assign functions here, which
 * test the alternative a Value holds, write the member and return an error text, empty on success.
 * References go through a RefResolver first: ResolveRef finds the object, and the transform and
 * component versions go on from there. Scalars leave the member untouched on failure.
 */
#include "platform/core/registry.h"

#include "platform/core/game_object.h"

namespace kv {

// These texts complete "expected ..." in the scene parser's messages, so they carry their own
// article and show the JSON form to write.
const char* FieldKindName(FieldKind k) {
  switch (k) {
    case FieldKind::kBool: return "a boolean";
    case FieldKind::kInt: return "a whole number";
    case FieldKind::kFloat: return "a number";
    case FieldKind::kString: return "a string";
    case FieldKind::kVec2: return "an array of 2 numbers";
    case FieldKind::kVec3: return "an array of 3 numbers";
    case FieldKind::kVec4: return "an array of 4 numbers";
    case FieldKind::kQuat: return "Euler angles in degrees, an array of 3 numbers";
    case FieldKind::kColor: return "a colour, \"#rrggbb\", \"#rrggbbaa\" or an array of 3 or 4 numbers in 0..1";
    case FieldKind::kObject: return "an object reference {\"ref\": \"Path/To/Object\"} or null";
    case FieldKind::kTransform: return "an object reference {\"ref\": \"Path/To/Object\"} or null";
    case FieldKind::kComponent: return "a component reference {\"ref\": \"Path/To/Object\"} or null";
    case FieldKind::kTemplate: return "a template {\"template\": \"name\"} or null";
    case FieldKind::kList: return "a list";
  }
  return "a value";
}

// The result points into the fields vector and scene definitions keep it, so no field may be added
// to the type once definitions refer to it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// A function-local static is built on first use, so registrations that run as static initialisers
// in different .cpp files work in whatever order they come.
Registry& Registry::Get() {
  static Registry r;
  return r;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

namespace detail {
namespace {
const std::vector<float>* Numbers(const Value& v) { return std::get_if<std::vector<float>>(&v.v); }
std::string Want(size_t n) { return "expected an array of " + std::to_string(n) + " numbers"; }
}  // namespace

std::string AssignScalar(bool& m, const Value& v) {
  if (auto* b = std::get_if<bool>(&v.v)) {
    m = *b;
    return {};
  }
  return "expected a boolean";
}
// Whole numbers travel in a Value as double, which holds each int32_t exactly. The cast needs a
// value already in range; the scene parser checks that.
std::string AssignScalar(int32_t& m, const Value& v) {
  if (auto* d = std::get_if<double>(&v.v)) {
    m = static_cast<int32_t>(*d);
    return {};
  }
  return "expected a whole number";
}
std::string AssignScalar(float& m, const Value& v) {
  if (auto* d = std::get_if<double>(&v.v)) {
    m = static_cast<float>(*d);
    return {};
  }
  return "expected a number";
}
std::string AssignScalar(double& m, const Value& v) {
  if (auto* d = std::get_if<double>(&v.v)) {
    m = *d;
    return {};
  }
  return "expected a number";
}
std::string AssignScalar(std::string& m, const Value& v) {
  if (auto* s = std::get_if<std::string>(&v.v)) {
    m = *s;
    return {};
  }
  return "expected a string";
}
std::string AssignScalar(Vec2& m, const Value& v) {
  auto* n = Numbers(v);
  if (!n || n->size() != 2) return Want(2);
  m = Vec2((*n)[0], (*n)[1]);
  return {};
}
std::string AssignScalar(Vec3& m, const Value& v) {
  auto* n = Numbers(v);
  if (!n || n->size() != 3) return Want(3);
  m = Vec3((*n)[0], (*n)[1], (*n)[2]);
  return {};
}
std::string AssignScalar(Vec4& m, const Value& v) {
  auto* n = Numbers(v);
  if (!n || n->size() != 4) return Want(4);
  m = Vec4((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
  return {};
}
// Takes three angles, not four quaternion components, and converts them once here.
std::string AssignScalar(Quat& m, const Value& v) {
  auto* n = Numbers(v);
  if (!n || n->size() != 3) return "expected Euler angles in degrees, an array of 3 numbers";
  m = math::FromEuler(Vec3((*n)[0], (*n)[1], (*n)[2]));
  return {};
}
std::string AssignScalar(Color& m, const Value& v) {
  auto* n = Numbers(v);
  if (!n || (n->size() != 3 && n->size() != 4)) return "expected a colour";
  // Three numbers mean an opaque colour, so alpha becomes 1.
  m = Color{(*n)[0], (*n)[1], (*n)[2], n->size() == 4 ? (*n)[3] : 1.0f};
  return {};
}
std::string AssignScalar(TemplateRef& m, const Value& v) {
  if (std::holds_alternative<std::monostate>(v.v)) {
    m = nullptr;
    return {};
  }
  if (auto* t = std::get_if<TemplateRef>(&v.v)) {
    m = *t;
    return {};
  }
  return "expected a template";
}

namespace {
// Null is a valid reference: it gives no error and a null object. Callers must therefore test both
// the error and the pointer.
std::string ResolveRef(const Value& v, RefResolver& r, GameObject*& out) {
  out = nullptr;
  if (std::holds_alternative<std::monostate>(v.v)) return {};
  auto* ref = std::get_if<RefPath>(&v.v);
  if (!ref) return "expected an object reference";
  out = r.Resolve(ref->path);
  if (!out) return "dangling reference: no object at '" + ref->path + "'";
  return {};
}
}  // namespace

std::string AssignObject(GameObject*& m, const Value& v, RefResolver& r) { return ResolveRef(v, r, m); }

// A null or dangling reference sets the member to null; only the dangling one also returns an
// error.
std::string AssignTransform(Transform*& m, const Value& v, RefResolver& r) {
  GameObject* o = nullptr;
  std::string err = ResolveRef(v, r, o);
  m = o ? &o->transform() : nullptr;
  return err;
}

std::string FindComponentRef(const Value& v, RefResolver& r, const std::function<bool(Component*)>& accept,
                             const std::string& typeName, Component*& out) {
  out = nullptr;
  GameObject* o = nullptr;
  std::string err = ResolveRef(v, r, o);
  if (!err.empty() || !o) return err;
  // ResolveRef gave an object, so the value must hold a RefPath and this get cannot throw.
  const int want = std::get<RefPath>(v.v).index;
  int seen = 0;
  // The counter moves only on accepted components. With index 1 and components A, B, A where A is
  // accepted, the first A counts as 0, B is passed over and the second A is returned.
  for (auto& c : o->components())
    if (accept(c.get()) && seen++ == want) {
      out = c.get();
      return {};
    }
  return "dangling reference: object '" + std::get<RefPath>(v.v).path + "' has no " + typeName +
         (want ? " number " + std::to_string(want) : std::string());
}

}  // namespace detail
}  // namespace kv
