// Reading clip files (JSON) into checked clips.
#include "platform/anim/clip_file.h"

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/json_file.h"

namespace kv {
namespace {

using Json = nlohmann::json;

// Turns the JSON text of a clip set into AnimClip objects, checking every field on the way.
// LoadClipSet finds or reads the file, ParseClipSet checks the top level, ParseClip builds one
// clip and ParseKeys feeds one channel's keys into its curve. The helpers report a problem by
// throwing ClipError, which ParseClipSet turns into a null result and a message, so the first
// problem rejects the whole set and no half-built one gets out. The cache in LoadClipSet is the
// only state kept between calls.
struct ClipError {
  std::string message;
};

// Where in a file we are, for messages.
struct Where {
  std::string file;
  std::string clip;
  std::string part;
  // A flag instead of a test for an empty path, because the empty path is a valid part: the
  // animated object itself.
  bool hasPart = false;
  std::string field;
  // Goes from the outside in and leaves out levels not reached yet, for example: walker.json: clip
  // 'WALKING': part 'Body/Hips': field 'position'.
  std::string Text() const {
    std::string s = file;
    if (!clip.empty()) s += ": clip '" + clip + "'";
    if (hasPart) s += ": part '" + part + "'";
    if (!field.empty()) s += ": field '" + field + "'";
    return s;
  }
};

[[noreturn]] void Throw(const Where& w, const std::string& what) { throw ClipError{w.Text() + ": " + what}; }

// Leaves `out` alone on failure, so callers can load it with the default first.
bool ParseInterp(const Json& j, KeyInterp& out) {
  if (!j.is_string()) return false;
  const std::string s = j.get<std::string>();
  if (s == "smooth")
    out = KeyInterp::kSmooth;
  else if (s == "linear")
    out = KeyInterp::kLinear;
  else
    return false;
  return true;
}

bool ParseWrap(const Json& j, WrapMode& out) {
  if (!j.is_string()) return false;
  const std::string s = j.get<std::string>();
  // Compares with WrapModeName, so the accepted spellings follow that function; the message in
  // ParseClip lists them by hand and has to be kept in step.
  for (WrapMode m : {WrapMode::kOnce, WrapMode::kLoop, WrapMode::kPingPong, WrapMode::kClampForever})
    if (s == WrapModeName(m)) {
      out = m;
      return true;
    }
  return false;
}

// The limit lies just under the largest float (about 3.4e38), so a double that passes here stays
// finite when it is later read as a float.
bool FiniteNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()) && std::fabs(j.get<double>()) <= 3.0e38; }

enum class Channel { kPosition, kRotation, kScale };

// Keys are [time, x, y, z] or [time, x, y, z, "linear" | "smooth"].
template <class Add>
void ParseKeys(const Json& j, Channel channel, float length, KeyInterp defaultInterp, const Where& w, Add add) {
  if (!j.is_array() || j.empty()) Throw(w, "must be a non-empty list of keys [time, x, y, z]");
  // Below any allowed time, so a first key at 0 passes the increasing check.
  float last = -1;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& k = j[i];
    const std::string at = "key " + std::to_string(i) + ": ";
    if (!k.is_array() || (k.size() != 4 && k.size() != 5))
      Throw(w, at + "must be [time, x, y, z] with an optional \"linear\" or \"smooth\"");
    for (size_t c = 0; c < 4; ++c)
      if (!FiniteNumber(k[c])) Throw(w, at + "must be [time, x, y, z] of numbers");
    KeyInterp interp = defaultInterp;
    if (k.size() == 5 && !ParseInterp(k[4], interp))
      Throw(w, at + "the interpolation must be \"linear\" or \"smooth\"");
    const float t = k[0].get<float>();
    // The small tolerance accepts a last key that rounding put just past the end; the min below
    // pulls it back to the length.
    if (t < 0 || t > length + 1e-5f)
      Throw(w, at + "time " + std::to_string(t) + " s is outside the clip (0 to " + std::to_string(length) + " s)");
    if (t <= last) Throw(w, at + "times must increase from key to key");
    last = t;
    const Vec3 v(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
    // An additive state divides its scale sample by the clip's first scale, so a zero there would
    // divide by zero. Negative scales pass.
    if (channel == Channel::kScale && (v.x == 0 || v.y == 0 || v.z == 0))
      Throw(w, at + "a scale of 0 cannot be blended");
    add(std::min(t, length), v, interp);
  }
}

std::shared_ptr<AnimClip> ParseClip(const std::string& name, const Json& j, const std::string& file) {
  Where w{file, name, "", false, ""};
  if (name.empty()) Throw(Where{file, "", "", false, ""}, "a clip needs a name");
  if (!j.is_object()) Throw(w, "a clip must be an object with \"length\" and \"parts\"");
  // Unknown names are refused so that a typo such as "warp" gives a message instead of silently
  // leaving the default.
  for (auto& [k, _] : j.items())
    if (k != "length" && k != "wrap" && k != "interp" && k != "layer" && k != "blend" && k != "parts") {
      Where fw = w;
      fw.field = k;
      Throw(fw, "unknown field");
    }
  auto field = [&](const char* f) {
    Where fw = w;
    fw.field = f;
    return fw;
  };
  if (!j.contains("length")) Throw(field("length"), "missing (seconds)");
  // Zero is refused because a state's normalized time is its time divided by this length.
  if (!FiniteNumber(j["length"]) || j["length"].get<double>() <= 0 || j["length"].get<double>() > 3600)
    Throw(field("length"), "must be a number of seconds above 0 and at most 3600");
  const float length = j["length"].get<float>();
  WrapMode wrap = WrapMode::kOnce;
  if (j.contains("wrap") && !ParseWrap(j["wrap"], wrap))
    Throw(field("wrap"), "must be \"once\", \"loop\", \"pingpong\" or \"clamp\"");
  KeyInterp interp = KeyInterp::kSmooth;
  if (j.contains("interp") && !ParseInterp(j["interp"], interp))
    Throw(field("interp"), "must be \"linear\" or \"smooth\"");
  int layer = 0;
  if (j.contains("layer")) {
    const Json& l = j["layer"];
    // The unsigned case comes first because is_number_integer is also true for unsigned values:
    // 18446744073709551615 read as int64_t would become -1 and pass. A value written as 5.0 is a
    // float and is refused.
    const bool inRange = l.is_number_unsigned()  ? l.get<uint64_t>() <= 1000
                         : l.is_number_integer() ? l.get<int64_t>() >= -1000 && l.get<int64_t>() <= 1000
                                                 : false;
    if (!inRange) Throw(field("layer"), "must be a whole number -1000 to 1000");
    layer = static_cast<int>(l.get<int64_t>());
  }
  BlendMode blend = BlendMode::kBlend;
  if (j.contains("blend")) {
    const Json& b = j["blend"];
    // Comparing a JSON value that is not a string with a literal is simply false, so a number or
    // null ends in the error branch.
    if (b == "blend")
      blend = BlendMode::kBlend;
    else if (b == "additive")
      blend = BlendMode::kAdditive;
    else
      Throw(field("blend"), "must be \"blend\" or \"additive\"");
  }
  if (!j.contains("parts")) Throw(field("parts"), "missing (curves by part path)");
  if (!j["parts"].is_object()) Throw(field("parts"), "must map part paths to their curves");

  auto clip = std::make_shared<AnimClip>(name, length, wrap);
  clip->SetStateDefaults(layer, blend);
  for (auto& [path, pj] : j["parts"].items()) {
    Where pw = w;
    pw.part = path;
    pw.hasPart = true;
    // Refuses "/Body", "Body/" and "Body//Hips", but lets the empty path through.
    if (!path.empty() && (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos))
      Throw(pw, "a part path is names joined by single slashes");
    if (!pj.is_object() || pj.empty())
      Throw(pw, "must be an object with \"position\", \"rotation\" or \"scale\" curves");
    PartCurves& part = clip->Part(path);
    for (auto& [ch, keys] : pj.items()) {
      Where cw = pw;
      cw.field = ch;
      if (ch == "position")
        ParseKeys(keys, Channel::kPosition, length, interp, cw,
                  [&](float t, const Vec3& v, KeyInterp i) { part.position.Add(t, v, i); });
      else if (ch == "rotation")
        ParseKeys(keys, Channel::kRotation, length, interp, cw,
                  [&](float t, const Vec3& v, KeyInterp i) { part.rotation.Add(t, v, i); });
      else if (ch == "scale")
        ParseKeys(keys, Channel::kScale, length, interp, cw,
                  [&](float t, const Vec3& v, KeyInterp i) { part.scale.Add(t, v, i); });
      else
        Throw(cw, "unknown field (a part has \"position\", \"rotation\" and \"scale\")");
    }
  }
  return clip;
}

}  // namespace

// The caller shares ownership, so the clip outlives the set if need be.
std::shared_ptr<const AnimClip> AnimClipSet::Find(std::string_view clipName) const {
  for (auto& c : clips)
    if (c->name() == clipName) return c;
  return nullptr;
}

std::shared_ptr<const AnimClipSet> ParseClipSet(std::string_view text, const std::string& file,
                                                const std::string& setName, std::string* error) {
  // ClipError does not derive from std::exception, so it needs its own handler; the second one
  // covers what the libraries throw. `error` may be null and is written only on failure.
  try {
    Json j;
    std::string parseError;
    if (!ParseContentJson(text, file, j, parseError)) throw ClipError{parseError};
    const Where top{file, "", "", false, ""};
    if (!j.is_object() || !j.contains("clips") || !j["clips"].is_object())
      Throw(top, "a clip file is an object with a map \"clips\" of clips by name");
    for (auto& [k, _] : j.items())
      if (k != "clips") Throw(top, "unknown key '" + k + "'");
    auto set = std::make_shared<AnimClipSet>();
    set->name = setName;
    set->file = file;
    // nlohmann::json keeps object keys sorted, so the clips are added in name order.
    for (auto& [name, cj] : j["clips"].items()) set->clips.push_back(ParseClip(name, cj, file));
    return set;
  } catch (const ClipError& e) {
    if (error) *error = e.message;
    return nullptr;
  } catch (const std::exception& e) {
    if (error) *error = ContentExceptionText(file, e);
    return nullptr;
  }
}

std::shared_ptr<const AnimClipSet> LoadClipSet(const std::string& contentRoot, std::string_view name,
                                               std::string* error) {
  // The full path is also the cache key, so equal set names under two content roots stay apart.
  const std::string file = contentRoot + "/anims/" + std::string(name) + ".json";
  // Sets stay cached while some state plays them; a file edited while none
  // does is read afresh.
  static std::map<std::string, std::weak_ptr<const AnimClipSet>> cache;
  // An expired entry locks to null and falls through to a fresh read, which then replaces it.
  if (auto it = cache.find(file); it != cache.end())
    if (auto live = it->second.lock()) return live;
  std::string text, readError;
  if (!ReadContentFile(file, text, readError)) {
    if (error) *error = readError;
    return nullptr;
  }
  auto set = ParseClipSet(text, file, std::string(name), error);
  // Only a good set is remembered, so a broken file is read again on the next call. The entry is
  // weak: the callers own the set.
  if (set) cache[file] = set;
  return set;
}

}  // namespace kv
