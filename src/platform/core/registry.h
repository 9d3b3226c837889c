// The component registry: type names for scene files, factories and the
// fields a scene may set. Register a component once, in its .cpp:
//
//   void Spinner::Reflect(kv::Fields<Spinner>& f) {
//     f.Add("speed", &Spinner::speed);       // degrees per second
//     f.Add("target", &Spinner::target);     // another object of the scene
//     f.Add("turns", &Spinner::turns).Range(0, 10);  // numbers outside are a content error
//   }
//   KV_REGISTER_COMPONENT(Spinner)
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/value.h"

namespace kv {

class GameObject;
class Transform;

enum class FieldKind { kBool, kInt, kFloat, kString, kVec2, kVec3, kVec4, kQuat, kColor, kObject, kTransform, kComponent, kTemplate, kList };

const char* FieldKindName(FieldKind k);

// Turns a reference path into the object it names, during a load.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual GameObject* Resolve(const std::string& path) = 0;
};

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::kInt;
  FieldKind elementKind = FieldKind::kInt;  // for lists
  std::string refTypeName;                  // for component references: the wanted type
  // The values a scene may give a number (or each number of a list), both ends included.
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool HasRange() const { return min > -std::numeric_limits<double>::infinity() || max < std::numeric_limits<double>::infinity(); }
  // Assigns a checked value; returns an error message, empty on success.
  std::function<std::string(Component&, const Value&, RefResolver&)> assign;
};

struct TypeInfo {
  std::string name;
  unsigned phases = 0;
  std::function<std::unique_ptr<Component>()> create;  // null for types only added from code
  std::vector<FieldInfo> fields;
  const FieldInfo* FindField(std::string_view n) const;
};

namespace detail {

template <class M>
struct FieldTraits;

template <class M>
struct FieldTraits<M*> {  // component references
  static_assert(std::is_base_of_v<Component, M>, "pointer fields must point at components, GameObject or Transform");
  static constexpr FieldKind kind = FieldKind::kComponent;
};

std::string AssignScalar(bool& m, const Value& v);
std::string AssignScalar(int32_t& m, const Value& v);
std::string AssignScalar(float& m, const Value& v);
std::string AssignScalar(double& m, const Value& v);
std::string AssignScalar(std::string& m, const Value& v);
std::string AssignScalar(Vec2& m, const Value& v);
std::string AssignScalar(Vec3& m, const Value& v);
std::string AssignScalar(Vec4& m, const Value& v);
std::string AssignScalar(Quat& m, const Value& v);
std::string AssignScalar(Color& m, const Value& v);
std::string AssignScalar(TemplateRef& m, const Value& v);
std::string AssignObject(GameObject*& m, const Value& v, RefResolver& r);
std::string AssignTransform(Transform*& m, const Value& v, RefResolver& r);
// Finds the index-th component on the referenced object accepted by `accept`.
std::string FindComponentRef(const Value& v, RefResolver& r, const std::function<bool(Component*)>& accept,
                             const std::string& typeName, Component*& out);

template <class M>
constexpr FieldKind KindOf() {
  if constexpr (std::is_same_v<M, bool>) return FieldKind::kBool;
  else if constexpr (std::is_enum_v<M> || std::is_same_v<M, int32_t>) return FieldKind::kInt;
  else if constexpr (std::is_same_v<M, float> || std::is_same_v<M, double>) return FieldKind::kFloat;
  else if constexpr (std::is_same_v<M, std::string>) return FieldKind::kString;
  else if constexpr (std::is_same_v<M, Vec2>) return FieldKind::kVec2;
  else if constexpr (std::is_same_v<M, Vec3>) return FieldKind::kVec3;
  else if constexpr (std::is_same_v<M, Vec4>) return FieldKind::kVec4;
  else if constexpr (std::is_same_v<M, Quat>) return FieldKind::kQuat;
  else if constexpr (std::is_same_v<M, Color>) return FieldKind::kColor;
  else if constexpr (std::is_same_v<M, TemplateRef>) return FieldKind::kTemplate;
  else if constexpr (std::is_same_v<M, GameObject*>) return FieldKind::kObject;
  else if constexpr (std::is_same_v<M, Transform*>) return FieldKind::kTransform;
  else if constexpr (std::is_pointer_v<M>) return FieldKind::kComponent;
  else return FieldKind::kList;
}

template <class M>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {
  using Element = E;
};

template <class M>
std::string AssignAny(M& m, const Value& v, RefResolver& r) {
  if constexpr (std::is_same_v<M, GameObject*>) {
    return AssignObject(m, v, r);
  } else if constexpr (std::is_same_v<M, Transform*>) {
    return AssignTransform(m, v, r);
  } else if constexpr (std::is_pointer_v<M>) {
    using C = std::remove_pointer_t<M>;
    static_assert(std::is_base_of_v<Component, C>, "pointer fields must point at components, GameObject or Transform");
    Component* found = nullptr;
    std::string err = FindComponentRef(
        v, r, [](Component* c) { return dynamic_cast<C*>(c) != nullptr; }, C::kTypeName, found);
    if (err.empty()) m = found ? dynamic_cast<C*>(found) : nullptr;
    return err;
  } else if constexpr (std::is_enum_v<M>) {
    int32_t i = 0;
    std::string err = AssignScalar(i, v);
    if (err.empty()) m = static_cast<M>(i);
    return err;
  } else if constexpr (IsVector<M>::value) {
    const auto* list = std::get_if<ValueList>(&v.v);
    if (!list) return "expected a list";
    M out;
    out.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
      std::string err = AssignAny(out[i], (*list)[i], r);
      if (!err.empty()) return "element " + std::to_string(i) + ": " + err;
    }
    m = std::move(out);
    return {};
  } else {
    return AssignScalar(m, v);
  }
}

template <class M>
std::string RefTypeName() {
  if constexpr (std::is_pointer_v<M> && !std::is_same_v<M, GameObject*> && !std::is_same_v<M, Transform*>)
    return std::remove_pointer_t<M>::kTypeName;
  else
    return {};
}

}  // namespace detail

template <class T>
class Fields {
 public:
  explicit Fields(TypeInfo& info) : info_(info) {}
  // `member` may belong to T or to one of its bases.
  template <class M, class C>
    requires std::is_base_of_v<C, T>
  Fields& Add(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = detail::KindOf<M>();
    if constexpr (detail::IsVector<M>::value) {
      using E = typename detail::IsVector<M>::Element;
      f.elementKind = detail::KindOf<E>();
      f.refTypeName = detail::RefTypeName<E>();
    } else {
      f.refTypeName = detail::RefTypeName<M>();
    }
    f.assign = [member](Component& c, const Value& v, RefResolver& r) {
      return detail::AssignAny(static_cast<T&>(c).*member, v, r);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // Declares the values the field last added accepts, checked when a scene is read:
  //   f.Add("slot", &Door::slot).Range(-1, 7);
  Fields& Range(double lo, double hi) {
    info_.fields.back().min = lo;
    info_.fields.back().max = hi;
    return *this;
  }
  Fields& AtLeast(double lo) { return Range(lo, std::numeric_limits<double>::infinity()); }

 private:
  TypeInfo& info_;
};

class Registry {
 public:
  static Registry& Get();
  const TypeInfo* Find(std::string_view name) const;
  const std::map<std::string, TypeInfo*, std::less<>>& types() const { return types_; }

  // Registers T under its kTypeName, with the fields of T::Reflect if it has one.
  template <class T>
  const TypeInfo& Register() {
    TypeInfo& info = Info<T>();
    if (!info.create) info.create = [] { return std::unique_ptr<Component>(new T()); };
    types_[info.name] = &info;
    return info;
  }

  // The type info of T, made on first use (for classes only added from code).
  template <class T>
  static TypeInfo& Info() {
    static TypeInfo* info = [] {
      auto* i = new TypeInfo();
      i->name = TypeNameOf<T>();
      i->phases = PhaseMaskOf<T>();
      if constexpr (requires(Fields<T>& f) { T::Reflect(f); }) {
        Fields<T> f(*i);
        T::Reflect(f);
      }
      return i;
    }();
    return *info;
  }

 private:
  template <class T>
  static std::string TypeNameOf() {
    if constexpr (requires { T::kTypeName; }) return T::kTypeName;
    else return typeid(T).name();
  }
  std::map<std::string, TypeInfo*, std::less<>> types_;
};

// Gives a component class its scene-file name. Put it in the class body.
#define KV_COMPONENT(Type) \
 public:                   \
  static constexpr const char* kTypeName = #Type;

// Registers a component class for scene files. Put it in the class's .cpp.
#define KV_REGISTER_COMPONENT(Type) \
  static const bool kv_registered_##Type = (::kv::Registry::Get().Register<Type>(), true);

}  // namespace kv
