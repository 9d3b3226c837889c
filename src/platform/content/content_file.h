// Content files as the readers see them, without the parser: the size and
// nesting limits, reading a whole file, and the one-line messages every
// reader gives (see content_reader.h for reading fields, json_file.h for the
// engine's own parsing).
#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace kv {

inline constexpr size_t kMaxContentFileBytes = size_t{16} << 20;  // 16 MiB: ten times the largest file we ship
inline constexpr int kMaxJsonNesting = 64;                        // arrays and objects inside one another

// Reads a whole content file; false with `error` set ("FILE: cannot be read",
// "FILE: is larger than 16 MiB") when it cannot be used.
bool ReadContentFile(const std::string& path, std::string& text, std::string& error,
                     size_t maxBytes = kMaxContentFileBytes);

// The one line a content reader gives for a bad value: "FILE: OBJECT: field
// 'FIELD': WHAT" (the object and the field may be empty).
std::string ContentErrorLine(const std::string& file, const std::string& object, const std::string& field,
                             const std::string& what);

// The one line for an exception that escaped a reader's own checks (a value
// of the wrong type, a number out of range of its C++ type).
std::string ContentExceptionText(const std::string& where, const std::exception& e);

}  // namespace kv
