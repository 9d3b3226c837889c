// Text tables as content: a JSON file of named sections of named texts,
//   {"name": "Français", "ConstantStrings": {"LAP": "Tour", ...}, "ScreenTexts": {...}}
// Top-level texts land in the section "". A broken file is refused with a
// message naming the file, the section and the entry.
#pragma once

#include <map>
#include <string>

namespace kv {

struct TextTable {
  std::map<std::string, std::map<std::string, std::string>> sections;
};

// Reads `path`; on failure returns false with `error` set ("file: section.entry: what").
bool LoadTextTable(const std::string& path, TextTable& out, std::string* error);

}  // namespace kv
