// Reading content JSON safely: a size limit on the file, a nesting limit on
// the text, and every failure of the parser turned into one line naming the
// file. Content readers build their own checks on top of the parsed tree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kv {

inline constexpr size_t kMaxContentFileBytes = size_t{16} << 20;  // 16 MiB: ten times the largest file we ship
inline constexpr int kMaxJsonNesting = 64;                        // arrays and objects inside one another

// Reads a whole content file; false with `error` set ("FILE: cannot be read",
// "FILE: is larger than 16 MiB") when it cannot be used.
bool ReadContentFile(const std::string& path, std::string& text, std::string& error,
                     size_t maxBytes = kMaxContentFileBytes);

// Parses JSON text; false with `error` set to "FILE: bad JSON: ..." on any
// syntax error, a number beyond the range of a double, or nesting deeper
// than kMaxJsonNesting; "FILE: is larger than ..." past kMaxContentFileBytes.
// Never throws.
bool ParseContentJson(std::string_view text, const std::string& file, nlohmann::json& out, std::string& error);

// The one line for an exception that escaped a reader's own checks (a value
// of the wrong type, a number out of range of its C++ type).
std::string ContentExceptionText(const std::string& where, const std::exception& e);

}  // namespace kv
