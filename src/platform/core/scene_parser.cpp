// Reading scene and template files (JSON) into checked definitions.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/content/json_file.h"
#include "platform/core/log.h"
#include "platform/core/scenes.h"

namespace kv {
namespace {

using Json = nlohmann::json;

// Carries a finished message up to the Scenes methods, which report it. It does not derive from
// std::exception, so the handler in ParseObject lets it pass and the message is not wrapped a
// second time.
struct ContentError {
  std::string message;
};

// Where in a file we are, for messages.
struct Where {
  std::string file;
  std::string object;
  std::string component;
  std::string field;
  // Empty parts are left out. A full text reads like "door.json: object 'Hall/Door': component
  // 'Spinner': field 'speed'".
  std::string Text() const {
    std::string s = file;
    if (!object.empty()) s += ": object '" + object + "'";
    if (!component.empty()) s += ": component '" + component + "'";
    if (!field.empty()) s += ": field '" + field + "'";
    return s;
  }
};

[[noreturn]] void Throw(const Where& w, const std::string& what) { throw ContentError{w.Text() + ": " + what}; }

Json ParseJson(const std::string& path) {
  std::string text, error;
  Json j;
  if (!ReadContentFile(path, text, error) || !ParseContentJson(text, path, j, error)) throw ContentError{error};
  return j;
}

// A number that fits a float (what vectors and most fields are stored in).
bool IsFloat(const Json& e) {
  // The type test must come first, because get<double> throws on a value that is not a number.
  if (!e.is_number()) return false;
  const double d = e.get<double>();
  // 1e39 is a finite double but lies above FLT_MAX, so it is refused here instead of overflowing
  // in a later cast to float.
  return std::isfinite(d) && std::fabs(d) <= FLT_MAX;
}

bool IsNumberArray(const Json& j, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (auto& e : j)
    if (!IsFloat(e)) return false;
  return true;
}

// A whole number in [lo, hi], read without overflowing on the way.
bool WholeIn(const Json& j, int64_t lo, int64_t hi, int64_t& out) {
  // Unsigned is tested first because the JSON library also reports unsigned numbers as integers.
  // Reading one above the int64_t maximum as signed would wrap to a negative number.
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(u);
  } else if (j.is_number_integer()) {
    out = j.get<int64_t>();
  } else if (j.is_number_float()) {
    const double d = j.get<double>();
    // Accepts 3.0 and refuses 3.5. The limit lies just below 2^53, up to which a double holds each
    // whole number exactly, so the cast loses nothing.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return false;
    out = static_cast<int64_t>(d);
  } else {
    return false;
  }
  // The output is already written when the range test fails, so callers may use it only after a
  // true result.
  return out >= lo && out <= hi;
}

std::string Num(double d) {
  std::ostringstream s;
  // Ten digits print the int32_t limits in full: 2147483647, where the default precision of six
  // would give 2.14748e+09.
  s.precision(10);
  s << d;
  return s.str();
}

// "must be 1 to 30", "must be at least 0", "must be at most 8".
std::string RangeText(const FieldInfo& f) {
  // Callers ask HasRange first, so at least one end is finite and the last return can take the
  // upper one for granted.
  const bool lo = f.min > -std::numeric_limits<double>::infinity(), hi = f.max < std::numeric_limits<double>::infinity();
  if (lo && hi) return "must be " + Num(f.min) + " to " + Num(f.max);
  if (lo) return "must be at least " + Num(f.min);
  return "must be at most " + Num(f.max);
}

// Expects an array that has passed IsNumberArray; get<float> would throw on other element types.
std::vector<float> Floats(const Json& j) {
  std::vector<float> out;
  for (auto& e : j) out.push_back(e.get<float>());
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Moves a reference from one root path to another. From "Door" to "Hall/Door2", "Door" becomes
// "Hall/Door2" and "Door/Handle" becomes "Hall/Door2/Handle". The comparison includes the slash,
// so "Doorway" stays as it is. Lists are walked element by element, and nested template values are
// left alone.
void RebaseRefs(Value& v, const std::string& from, const std::string& to) {
  if (auto* r = std::get_if<RefPath>(&v.v)) {
    if (r->path == from) r->path = to;
    else if (r->path.compare(0, from.size() + 1, from + "/") == 0) r->path = to + r->path.substr(from.size());
  } else if (auto* list = std::get_if<ValueList>(&v.v)) {
    for (Value& e : *list) RebaseRefs(e, from, to);
  }
}

// Covers the whole tree, since a child's component may refer to the root or to a sibling through
// the same root name.
void RebaseRefs(ObjectDef& def, const std::string& from, const std::string& to) {
  for (ComponentDef& c : def.components)
    for (auto& [f, v] : c.fields) RebaseRefs(v, from, to);
  for (ObjectDef& child : def.children) RebaseRefs(child, from, to);
}

class Parser {
 public:
  // Both references must outlive the parser. The set is shared by all nested template loads of one
  // parse, which is how a cycle is noticed.
  Parser(Scenes& scenes, std::set<std::string>& templatesInProgress)
      : scenes_(scenes), inProgress_(templatesInProgress) {}

  // Checks one JSON value against a field's kind and converts it to the form the Assign functions
  // expect. It throws a ContentError with the place on a mismatch. The field info supplies the
  // allowed range, and a null reference or template returns the Value unset.
  Value ToValue(const Json& j, FieldKind kind, FieldKind elementKind, const Where& w, const FieldInfo* info) {
    Value v;
    switch (kind) {
      case FieldKind::kBool:
        if (!j.is_boolean()) Throw(w, std::string("expected ") + FieldKindName(kind));
        v.v = j.get<bool>();
        return v;
      case FieldKind::kInt: {
        int64_t i = 0;
        // The widest range is used here so that only a wrong type fails. A whole number that is
        // too big gets its own message from the next test.
        if (!WholeIn(j, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), i))
          Throw(w, std::string("expected ") + FieldKindName(kind));
        // The number is stored as a double and cast to int32_t on assignment, so it has to fit
        // before it leaves here.
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
          Throw(w, "must be " + Num(std::numeric_limits<int32_t>::min()) + " to " +
                       Num(std::numeric_limits<int32_t>::max()) + ", not " + Num(static_cast<double>(i)));
        if (info && info->HasRange() && (i < info->min || i > info->max))
          Throw(w, RangeText(*info) + ", not " + Num(static_cast<double>(i)));
        v.v = static_cast<double>(i);
        return v;
      }
      case FieldKind::kFloat: {
        if (!j.is_number()) Throw(w, std::string("expected ") + FieldKindName(kind));
        const double d = j.get<double>();
        if (!IsFloat(j)) Throw(w, "must be a finite number, not " + Num(d));
        if (info && info->HasRange() && (d < info->min || d > info->max)) Throw(w, RangeText(*info) + ", not " + Num(d));
        v.v = d;
        return v;
      }
      case FieldKind::kString:
        if (!j.is_string()) Throw(w, std::string("expected ") + FieldKindName(kind));
        v.v = j.get<std::string>();
        return v;
      case FieldKind::kVec2:
      case FieldKind::kVec3:
      case FieldKind::kVec4:
      case FieldKind::kQuat: {
        // A rotation is written as three Euler angles, so it shares the length 3 with kVec3.
        const size_t n = kind == FieldKind::kVec2 ? 2 : kind == FieldKind::kVec4 ? 4 : 3;
        if (!IsNumberArray(j, n)) Throw(w, std::string("expected ") + FieldKindName(kind));
        v.v = Floats(j);
        return v;
      }
      case FieldKind::kColor: {
        if (j.is_string()) {
          const std::string s = j.get<std::string>();
          if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1 and keeps that value for the seven-character form, which has no
            // digits for it.
            std::vector<float> c{0, 0, 0, 1};
            bool ok = true;
            // Each step reads the two digits after position i, past the '#'. For "#ff8000", i is
            // 0, 2 and 4, giving 255, 128 and 0, stored as 1, about 0.502 and 0. The
            // nine-character form adds a step at 6 for alpha.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
              const int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
              if (hi < 0 || lo < 0) ok = false;
              else c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
              v.v = c;
              return v;
            }
          }
        } else if (IsNumberArray(j, 3) || IsNumberArray(j, 4)) {
          std::vector<float> c = Floats(j);
          if (c.size() == 3) c.push_back(1.0f);
          v.v = c;
          return v;
        }
        // Bad digits, a wrong length and a wrong type all end up here. Throw does not return, so
        // the case cannot run on into the next.
        Throw(w, std::string("expected ") + FieldKindName(kind));
      }
      case FieldKind::kObject:
      case FieldKind::kTransform:
      case FieldKind::kComponent: {
        if (j.is_null()) return v;
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
          Throw(w, std::string("expected ") + FieldKindName(kind));
        // Extra keys are errors, so a misspelt "index" is reported and does not silently select
        // another component.
        for (auto& [k, _] : j.items())
          if (k != "ref" && k != "index") Throw(w, "unknown key '" + k + "' in a reference");
        RefPath r;
        r.path = j["ref"].get<std::string>();
        if (j.contains("index")) {
          int64_t index = 0;
          // The index counts from 0 among the components of the wanted type on that object, not
          // among all its components.
          if (!WholeIn(j["index"], 0, 1000000, index)) Throw(w, "a reference's index must be a whole number 0 to 1000000");
          r.index = static_cast<int>(index);
        }
        v.v = r;
        return v;
      }
      case FieldKind::kTemplate: {
        if (j.is_null()) return v;
        if (!j.is_object() || j.size() != 1 || !j.contains("template") || !j["template"].is_string())
          Throw(w, std::string("expected ") + FieldKindName(kind));
        // The template is loaded while its user is being parsed, so a broken one fails here with
        // the place that named it.
        v.v = LoadTemplate(j["template"].get<std::string>(), w);
        return v;
      }
      case FieldKind::kList: {
        if (!j.is_array()) Throw(w, std::string("expected a list of ") + FieldKindName(elementKind));
        ValueList list;
        for (size_t i = 0; i < j.size(); ++i) {
          // Each element gets its own place text, such as field 'slots[2]', so a message points at
          // the wrong entry.
          Where we = w;
          we.field += "[" + std::to_string(i) + "]";
          // Passing the list's own field info on applies its range to each number in the list. The
          // element's own element kind is fixed to kInt, as FieldInfo records only one level.
          list.push_back(ToValue(j[i], elementKind, FieldKind::kInt, we, info));
        }
        v.v = std::move(list);
        return v;
      }
    }
    Throw(w, "unsupported field kind");
  }

  // Returns the cached template or parses its file, which may load further templates in turn. The
  // name stays in the in-progress set while that happens: if a names b and b names a, the second
  // request for a is not yet cached but is in the set, and it throws instead of recursing forever.
  TemplateRef LoadTemplate(const std::string& name, const Where& w) {
    if (TemplateRef t = scenes_.FindCachedTemplate(name)) return t;
    if (inProgress_.count(name)) Throw(w, "template '" + name + "' refers to itself");
    const std::string file = scenes_.contentRoot() + "/templates/" + name + ".json";
    inProgress_.insert(name);
    Json j;
    try {
      j = ParseJson(file);
    } catch (const ContentError& e) {
      inProgress_.erase(name);
      Throw(w, "template '" + name + "': " + e.message);
    }
    // The empty parent path makes the paths inside the template start with its root's name, the
    // prefix that is replaced when the template is placed in a scene.
    ObjectDef def = ParseObject(j, file, "");
    inProgress_.erase(name);
    auto ref = std::make_shared<const ObjectDef>(std::move(def));
    // Cached only after the whole file has parsed, so a failed template leaves no entry and is
    // read again on the next request.
    scenes_.CacheTemplate(name, ref);
    return ref;
  }

  // Used both for a new component and for a "set" override of one copied from a template.
  void ParseComponentFields(const Json& fields, ComponentDef& cd, const Where& cw) {
    if (!fields.is_object()) Throw(cw, "\"fields\" must be an object");
    for (auto& [key, val] : fields.items()) {
      Where fw = cw;
      fw.field = key;
      // The definition keeps this pointer and not the key, so the name is looked up once, at parse
      // time.
      const FieldInfo* fi = cd.type->FindField(key);
      if (!fi) Throw(fw, "unknown field");
      Value v = ToValue(val, fi->kind, fi->elementKind, fw, fi);
      bool replaced = false;
      // An override replaces the template's value in place, so a field appears once in the list
      // and keeps its position there.
      for (auto& [f, old] : cd.fields)
        if (f == fi) {
          old = v;
          replaced = true;
        }
      if (!replaced) cd.fields.emplace_back(fi, std::move(v));
    }
  }

  ObjectDef ParseObject(const Json& j, const std::string& file, const std::string& parentPath) {
    Where w{file, parentPath, "", ""};
    try {
      // The place is passed by reference and filled in once the object's name is known, so the
      // handler below can name the object and not only its parent.
      return ParseObjectIn(j, file, parentPath, w);
    } catch (const std::exception& e) {
      // A value the checks below let through that the JSON library still refuses.
      throw ContentError{ContentExceptionText(w.Text(), e)};
    }
  }

  // Builds the definition in layers: a copy of the template if one is named, then this object's
  // own keys, then "set", "components" and "children". Keys that are absent leave the layer below
  // as it was, and children recurse through ParseObject with this object's path as their parent.
  ObjectDef ParseObjectIn(const Json& j, const std::string& file, const std::string& parentPath, Where& w) {
    if (!j.is_object()) Throw(w, "an object must be a JSON object");
    if (j.contains("name") && !j["name"].is_string()) Throw(w, "\"name\" must be a string");
    std::string name = j.contains("name") ? j["name"].get<std::string>() : std::string();
    w.object = parentPath.empty() ? name : parentPath + "/" + name;

    ObjectDef def;
    if (j.contains("template")) {
      if (!j["template"].is_string()) Throw(w, "\"template\" must be a template name");
      // Copies the shared definition, since the changes below must not reach the cached template
      // or its other users.
      def = *LoadTemplate(j["template"].get<std::string>(), w);
      // An unnamed use takes the template's root name, and the path for messages and references is
      // built again from it.
      if (name.empty()) {
        name = def.name;
        w.object = parentPath.empty() ? name : parentPath + "/" + name;
      }
      // The template's references to its own objects start with its root's
      // name; placed here they start with this object's path.
      RebaseRefs(def, def.name, w.object);
    } else if (name.empty()) {
      Throw(w, "every object needs a \"name\"");
    }
    // Must follow RebaseRefs, which needs the template's old root name as the prefix to replace.
    def.name = name;
    def.file = file;

    static const std::set<std::string> kKeys = {"name", "tag", "layer", "active", "survivesLoads", "position",
                                                 "rotation", "scale", "template", "components", "set", "children"};
    // Unknown keys are refused so that a misspelling is reported instead of leaving a default in
    // force unnoticed.
    for (auto& [k, _] : j.items())
      if (!kKeys.count(k)) Throw(w, "unknown key '" + k + "'");

    if (j.contains("tag")) {
      if (!j["tag"].is_string()) Throw(w, "\"tag\" must be a string");
      def.tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
      int64_t layer = 0;
      if (!WholeIn(j["layer"], 0, 31, layer)) Throw(w, "\"layer\" must be a whole number 0 to 31");
      def.layer = static_cast<int>(layer);
    }
    // A missing key leaves the output alone, so the template's value or the default in ObjectDef
    // stays; readVec below does the same.
    auto readBool = [&](const char* key, bool& out) {
      if (!j.contains(key)) return;
      if (!j[key].is_boolean()) Throw(w, std::string("\"") + key + "\" must be true or false");
      out = j[key].get<bool>();
    };
    readBool("active", def.active);
    readBool("survivesLoads", def.survivesLoads);
    auto readVec = [&](const char* key, Vec3& out) {
      if (!j.contains(key)) return;
      if (!IsNumberArray(j[key], 3)) Throw(w, std::string("\"") + key + "\" must be an array of 3 finite numbers");
      auto f = Floats(j[key]);
      out = Vec3(f[0], f[1], f[2]);
    };
    readVec("position", def.position);
    readVec("rotation", def.rotation);
    readVec("scale", def.scale);

    // Runs before "components" is read, so it can only reach components that came with the
    // template. One added by this object takes its values from its own "fields".
    if (j.contains("set")) {
      // Field overrides for components that came with the template.
      if (!j["set"].is_object()) Throw(w, "\"set\" must map component types to fields");
      for (auto& [typeName, fields] : j["set"].items()) {
        Where cw = w;
        cw.component = typeName;
        ComponentDef* target = nullptr;
        // With several components of the same type, the first one takes the override.
        for (auto& cd : def.components)
          if (cd.type->name == typeName) {
            target = &cd;
            break;
          }
        if (!target) Throw(cw, "\"set\" names a component the object does not have");
        ParseComponentFields(fields, *target, cw);
      }
    }
    if (j.contains("components")) {
      if (!j["components"].is_array()) Throw(w, "\"components\" must be a list");
      for (auto& cj : j["components"]) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          Throw(w, "every component needs a \"type\"");
        const std::string typeName = cj["type"].get<std::string>();
        Where cw = w;
        cw.component = typeName;
        for (auto& [k, _] : cj.items())
          if (k != "type" && k != "fields" && k != "enabled") Throw(cw, "unknown key '" + k + "'");
        ComponentDef cd;
        cd.type = Registry::Get().Find(typeName);
        // A type without a create function can only be added from code, so for a content file it
        // counts as unknown.
        if (!cd.type || !cd.type->create) Throw(cw, "unknown component type");
        if (cj.contains("enabled")) {
          if (!cj["enabled"].is_boolean()) Throw(cw, "\"enabled\" must be true or false");
          cd.enabled = cj["enabled"].get<bool>();
        }
        if (cj.contains("fields")) ParseComponentFields(cj["fields"], cd, cw);
        // Added after the template's components. The order matters because an indexed reference
        // counts components in the order they have on the object.
        def.components.push_back(std::move(cd));
      }
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) Throw(w, "\"children\" must be a list");
      // Children are appended to those of the template; they do not replace one of the same name.
      for (auto& cj : j["children"]) def.children.push_back(ParseObject(cj, file, w.object));
    }
    return def;
  }

 private:
  Scenes& scenes_;
  std::set<std::string>& inProgress_;
};

}  // namespace

namespace {
// Leaves the scene's name empty, as the file does not hold it; ParseScene fills it in.
std::shared_ptr<SceneDef> ReadScene(const Json& j, const std::string& file, Parser& p) {
  Where w{file, "", "", ""};
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    Throw(w, "a scene file is an object with a list \"objects\"");
  for (auto& [k, _] : j.items())
    if (k != "objects") Throw(w, "unknown key '" + k + "'");
  auto def = std::make_shared<SceneDef>();
  def->file = file;
  for (auto& oj : j["objects"]) def->roots.push_back(p.ParseObject(oj, file, ""));
  return def;
}
}  // namespace

// Returns the cached definition or reads the scene's file. Errors of either kind go to Fail and
// give null, and only a success is cached, so a failed scene is read again next time.
std::shared_ptr<const SceneDef> Scenes::ParseScene(std::string_view name) {
  if (auto it = sceneCache_.find(name); it != sceneCache_.end()) return it->second;
  const std::string file = root_ + "/scenes/" + std::string(name) + ".json";
  try {
    // Each top-level call starts with an empty set, so names left behind by a parse that threw
    // cannot look like a cycle later.
    std::set<std::string> inProgress;
    Parser p(*this, inProgress);
    auto def = ReadScene(ParseJson(file), file, p);
    def->name = std::string(name);
    sceneCache_.emplace(std::string(name), def);
    return def;
  } catch (const ContentError& e) {
    Fail(e.message);
    return nullptr;
  } catch (const std::exception& e) {
    Fail(ContentExceptionText(file, e));
    return nullptr;
  }
}

// Parses a scene from memory. The file name serves only for messages and the definitions' file
// entries; the result is not cached and its name stays empty. Templates it refers to are still
// loaded from the content root and cached.
std::shared_ptr<const SceneDef> Scenes::ParseSceneText(std::string_view text, const std::string& file) {
  try {
    Json j;
    std::string error;
    if (!ParseContentJson(text, file, j, error)) throw ContentError{error};
    std::set<std::string> inProgress;
    Parser p(*this, inProgress);
    return ReadScene(j, file, p);
  } catch (const ContentError& e) {
    Fail(e.message);
  } catch (const std::exception& e) {
    Fail(ContentExceptionText(file, e));
  }
  return nullptr;
}

// Like ParseSceneText, this does not cache the result, so FindTemplate will not find it by name.
TemplateRef Scenes::ParseTemplateText(std::string_view text, const std::string& file) {
  try {
    Json j;
    std::string error;
    if (!ParseContentJson(text, file, j, error)) throw ContentError{error};
    std::set<std::string> inProgress;
    Parser p(*this, inProgress);
    return std::make_shared<const ObjectDef>(p.ParseObject(j, file, ""));
  } catch (const ContentError& e) {
    Fail(e.message);
  } catch (const std::exception& e) {
    Fail(ContentExceptionText(file, e));
  }
  return nullptr;
}

// Gives null after reporting through Fail when the template cannot be loaded. The parser itself
// cannot go through here, as it needs the error thrown and its own in-progress set kept.
TemplateRef Scenes::FindTemplate(std::string_view name) {
  if (TemplateRef t = FindCachedTemplate(name)) return t;
  try {
    std::set<std::string> inProgress;
    Parser p(*this, inProgress);
    // No object is asking for the template, so the folder stands in as the place in messages.
    return p.LoadTemplate(std::string(name), Where{root_ + "/templates", "", "", ""});
  } catch (const ContentError& e) {
    Fail(e.message);
    return nullptr;
  } catch (const std::exception& e) {
    Fail(ContentExceptionText(root_ + "/templates/" + std::string(name) + ".json", e));
    return nullptr;
  }
}

TemplateRef Scenes::FindCachedTemplate(std::string_view name) const {
  auto it = templateCache_.find(name);
  return it == templateCache_.end() ? nullptr : it->second;
}

void Scenes::CacheTemplate(const std::string& name, TemplateRef t) { templateCache_[name] = std::move(t); }

// Reads the scene names in file order. On failure the list is empty and the error text is set; the
// caller decides how to report it.
bool Scenes::ReadBuildList(const std::string& root, std::vector<std::string>& list, std::string& error) {
  list.clear();
  const std::string file = root + "/scenes/build.json";
  try {
    Json j = ParseJson(file);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
      throw ContentError{file + ": the build list is an object with a list \"scenes\" of scene names"};
    for (auto& s : j["scenes"]) {
      if (!s.is_string()) throw ContentError{file + ": every entry of \"scenes\" must be a scene name"};
      list.push_back(s.get<std::string>());
    }
    // An empty list counts as an error, so a true result guarantees at least one scene name.
    if (list.empty()) throw ContentError{file + ": the build list names no scene"};
    return true;
  } catch (const ContentError& e) {
    error = e.message;
  } catch (const std::exception& e) {
    error = ContentExceptionText(file, e);
  }
  // Drops names read before a bad entry, so a caller never sees half a list.
  list.clear();
  return false;
}

// The caches are keyed by name alone, so entries from the old root have to go or they would answer
// for files of the new one. Definitions already handed out stay alive through their shared
// pointers. If the build list fails to load, the new root stays set and the build list is empty.
bool Scenes::SetContentRoot(std::string root) {
  root_ = std::move(root);
  sceneCache_.clear();
  templateCache_.clear();
  std::string error;
  if (ReadBuildList(root_, buildList_, error)) return true;
  Fail(error);
  return false;
}

}  // namespace kv
