/*
 * Turns a parsed JSON tree into typed, range-checked fields, with the parser's types kept to the
 * implementation. A document owns the tree, values are bare pointers into it, and an object reader
 * wraps one such value for lookups by key. Parsing comes first, then the root view, then the field
 * readers. A failed check goes through Fail, which throws, so the code after a check can rely on
 * it having passed.
 */
#include "platform/content/content_reader.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/content/json_file.h"

namespace kv {
namespace {

using Json = nlohmann::json;

// Undoes the type erasure of ContentValue's void pointer; valid because the document hands out
// only pointers to Json nodes.
const Json& J(const void* node) { return *static_cast<const Json*>(node); }

}  // namespace

bool ContentValue::IsObject() const { return J(node_).is_object(); }
bool ContentValue::IsArray() const { return J(node_).is_array(); }
size_t ContentValue::Size() const {
  const Json& j = J(node_);
  return j.is_array() || j.is_object() ? j.size() : 0;
}
// at() throws the parser's own exception, not ContentFailure, when i is past the end or the value
// is not an array, so check IsArray and Size first.
ContentValue ContentValue::operator[](size_t i) const { return ContentValue(&J(node_).at(i)); }

struct ContentDocument::Impl {
  Json root;
};

ContentDocument::ContentDocument() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
ContentDocument::~ContentDocument() = default;

// Replaces the whole tree, so views of entries taken from an earlier parse must not be used
// afterwards.
bool ContentDocument::Parse(std::string_view text, const std::string& file, std::string& error) {
  return ParseContentJson(text, file, impl_->root, error);
}

ContentValue ContentDocument::Root() const { return ContentValue(&impl_->root); }

// The file name is kept by reference, so the caller's string must outlive this reader.
ContentObject::ContentObject(const std::string& file, std::string object, ContentValue value)
    : file_(file), object_(std::move(object)), value_(value) {
  if (!value_.IsObject()) Fail("", "must be an object");
}

void ContentObject::OnlyKeys(std::initializer_list<std::string_view> known) const {
  const Json& j = J(value_.node_);
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find(known.begin(), known.end(), it.key()) == known.end()) Fail(it.key(), "unknown field");
}

bool ContentObject::Has(const char* key) const { return J(value_.node_).contains(key); }

float ContentObject::Number(const char* key, float fallback, float lo, float hi, bool required) const {
  const Json& j = J(value_.node_);
  if (!j.contains(key)) {
    if (required) Fail(key, "missing");
    return fallback;
  }
  const Json& v = j.at(key);
  if (!v.is_number()) Fail(key, "must be a number");
  const double d = v.get<double>();
  // Tested as a double, before narrowing: with hi 40, a value of 40.0000001 is refused although it
  // would round to 40 as a float. The fallback above skips this test.
  if (!std::isfinite(d) || d < lo || d > hi) Fail(key, "must be between " + Num(lo) + " and " + Num(hi) + ", not " + Num(d));
  return static_cast<float>(d);
}

float ContentObject::Positive(const char* key, float fallback, float hi, bool required) const {
  const float v = Number(key, fallback, 0, hi, required);
  // Number accepts 0 as its lower bound, so 0 is refused here. Has limits that to values present
  // in the file, which lets a caller use 0 as the fallback for "not given".
  if (Has(key) && v <= 0) Fail(key, "must be above 0");
  return v;
}

std::string ContentObject::String(const char* key, const std::string& fallback, bool required) const {
  const Json& j = J(value_.node_);
  if (!j.contains(key)) {
    if (required) Fail(key, "missing");
    return fallback;
  }
  if (!j.at(key).is_string()) Fail(key, "must be a string");
  return j.at(key).get<std::string>();
}

uint32_t ContentObject::Uint32(const char* key, uint32_t fallback) const {
  const Json& j = J(value_.node_);
  if (!j.contains(key)) return fallback;
  const Json& v = j.at(key);
  // Fractions such as 2.5 fail the integer test. An integer too large for int64_t turns negative
  // in the conversion, so the check below 0 catches it: 18446744073709551615 reads as -1.
  if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 0xFFFFFFFFll)
    Fail(key, "must be a whole number from 0 to 4294967295");
  return static_cast<uint32_t>(v.get<int64_t>());
}

std::optional<ContentValue> ContentObject::List(const char* key, bool required) const {
  const Json& j = J(value_.node_);
  if (!j.contains(key)) {
    if (required) Fail(key, "missing");
    return std::nullopt;
  }
  if (!j.at(key).is_array()) Fail(key, "must be a list");
  return ContentValue(&j.at(key));
}

std::optional<ContentValue> ContentObject::Object(const char* key) const {
  const Json& j = J(value_.node_);
  if (!j.contains(key)) return std::nullopt;
  if (!j.at(key).is_object()) Fail(key, "must be an object");
  return ContentValue(&j.at(key));
}

void ContentObject::Fail(const std::string& field, const std::string& what) const {
  throw ContentFailure{ContentErrorLine(file_, object_, field, what)};
}

std::string ContentObject::Num(double d) {
  std::ostringstream s;
  s << d;
  return s.str();
}

}  // namespace kv
