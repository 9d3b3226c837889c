// Reading content JSON safely: a size limit on the file, a nesting limit on
// the text, and every failure of the parser turned into one line naming the
// file. The engine's readers build their own checks on the parsed tree; code
// outside the engine reads through content_reader.h, which hides the parser.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/content/content_file.h"

namespace kv {

// Parses JSON text; false with `error` set to "FILE: bad JSON: ..." on any
// syntax error, a number beyond the range of a double, or nesting deeper
// than kMaxJsonNesting; "FILE: is larger than ..." past kMaxContentFileBytes.
// Never throws.
bool ParseContentJson(std::string_view text, const std::string& file, nlohmann::json& out, std::string& error);

}  // namespace kv
