// Reading content JSON without seeing the parser: a parsed document, views
// of its values, and a reader for the fields of one object that names the
// file, the object and the field in every message ("FILE: OBJECT: field
// 'FIELD': WHAT", see ContentErrorLine). A failed check throws
// ContentFailure; a reader catches it at its top and reports the message.
//
//   kv::ContentDocument doc;
//   if (!doc.Parse(text, file, error)) return error;
//   kv::ContentObject top(file, "track", doc.Root());
//   top.OnlyKeys({"name", "points"});
//   const float width = top.Number("width", 12, 4, 40);
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// What a failed check throws: the one line to report.
struct ContentFailure {
  std::string message;
};

// A read-only view of one value of a ContentDocument; valid while the document lives.
class ContentValue {
 public:
  bool IsObject() const;
  bool IsArray() const;
  // Entries of an array or an object; 0 for anything else.
  size_t Size() const;
  // The i-th entry of an array (i < Size()).
  ContentValue operator[](size_t i) const;

 private:
  friend class ContentDocument;
  friend class ContentObject;
  explicit ContentValue(const void* node) : node_(node) {}
  const void* node_;
};

// A parsed content file, within the limits of json_file.h.
class ContentDocument {
 public:
  ContentDocument();
  ~ContentDocument();
  ContentDocument(const ContentDocument&) = delete;
  ContentDocument& operator=(const ContentDocument&) = delete;

  // Parses JSON text; false with `error` set as ParseContentJson does. Never throws.
  bool Parse(std::string_view text, const std::string& file, std::string& error);
  ContentValue Root() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The fields of one JSON object, named `object` in messages. Every check
// that fails throws ContentFailure; so does a value that is not an object.
class ContentObject {
 public:
  ContentObject(const std::string& file, std::string object, ContentValue value);

  // Refuses keys outside `known` (catches typos such as "heigth").
  void OnlyKeys(std::initializer_list<std::string_view> known) const;
  bool Has(const char* key) const;

  // A number between lo and hi (inclusive); the fallback when absent and not required.
  float Number(const char* key, float fallback, float lo, float hi, bool required = false) const;
  // A number above 0 (exclusive) and at most hi.
  float Positive(const char* key, float fallback, float hi, bool required = false) const;
  std::string String(const char* key, const std::string& fallback, bool required = false) const;
  // A whole number from 0 to 4294967295.
  uint32_t Uint32(const char* key, uint32_t fallback) const;
  // A list (array) or an object; nothing when absent and not required.
  std::optional<ContentValue> List(const char* key, bool required = false) const;
  std::optional<ContentValue> Object(const char* key) const;

  [[noreturn]] void Fail(const std::string& field, const std::string& what) const;

  // A number as messages print it ("12", "0.5").
  static std::string Num(double d);

 private:
  const std::string& file_;
  std::string object_;
  ContentValue value_;
};

}  // namespace kv
