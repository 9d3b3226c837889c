/*
 * Loads a two-level table of strings from a JSON file, checking the shape of each entry on the
 * way. The result is built in a local table and handed over only at the end, so a failed load
 * leaves the caller's table as it was.
 */
#include "platform/content/text_table.h"

#include <nlohmann/json.hpp>

#include "platform/content/json_file.h"

namespace kv {

bool LoadTextTable(const std::string& path, TextTable& out, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ": " + what;
    return false;
  };
  std::string source, why;
  nlohmann::json doc;
  // The reader and parser messages already begin with the path, so they bypass fail, which would
  // add it a second time.
  if (!ReadContentFile(path, source, why) || !ParseContentJson(source, path, doc, why)) {
    if (error) *error = why;
    return false;
  }
  if (!doc.is_object()) return fail("wants an object of sections");
  TextTable table;
  for (auto& [name, value] : doc.items()) {
    if (value.is_string()) {
      table.sections[""][name] = value.get<std::string>();
      continue;
    }
    if (!value.is_object()) return fail(name + ": wants a text or a section of texts");
    // Creates the section even when it has no entries, so an empty section still appears in the
    // table.
    auto& section = table.sections[name];
    for (auto& [entry, text] : value.items()) {
      if (!text.is_string()) return fail(name + "." + entry + ": wants a text");
      section[entry] = text.get<std::string>();
    }
  }
  out = std::move(table);
  return true;
}

}  // namespace kv
