/*
 * Reads a content file into memory under a size limit and parses it under size and nesting limits.
 * Both steps report failure as false plus one line that starts with the file name, and leave their
 * output empty or null, so a caller never sees half a result. The two text helpers at the end
 * shape messages for readers that run their own checks on the tree.
 */
#include "platform/content/json_file.h"

#include <cstdio>
#include <exception>


namespace kv {
namespace {

// Thrown out of the parser callback to stop at once. It is not a std::exception, so it needs its
// own handler.
struct TooDeep {};

std::string Size(size_t bytes) {
  // Only whole multiples are shown in MiB: 2097152 gives "2 MiB", while 1572864 stays "1572864
  // bytes".
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadContentFile(const std::string& path, std::string& text, std::string& error, size_t maxBytes) {
  text.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": cannot be read";
    return false;
  }
  // Read in chunks: a FIFO or a device has no size to ask for up front.
  char chunk[1 << 16];
  bool tooBig = false, failed = false;
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, f);
    // Zero bytes means either end of file or an error; ferror tells them apart and has to be asked
    // before the file is closed.
    if (got == 0) {
      failed = std::ferror(f) != 0;
      break;
    }
    // Tested before appending, so the text never grows past the limit. A file of exactly maxBytes
    // is accepted.
    if (text.size() + got > maxBytes) {
      tooBig = true;
      break;
    }
    text.append(chunk, got);
  }
  std::fclose(f);
  if (tooBig) {
    text.clear();
    error = path + ": is larger than " + Size(maxBytes) + ", the limit for a content file";
    return false;
  }
  if (failed) {
    text.clear();
    error = path + ": cannot be read (read error)";
    return false;
  }
  return true;
}

bool ParseContentJson(std::string_view text, const std::string& file, nlohmann::json& out, std::string& error) {
  using Json = nlohmann::json;
  if (text.size() > kMaxContentFileBytes) {
    out = nullptr;
    error = file + ": is larger than " + Size(kMaxContentFileBytes) + ", the limit for a content file";
    return false;
  }
  try {
    const Json::parser_callback_t limit = [](int depth, Json::parse_event_t event, Json&) {
      // The depth counts the containers already open, so the root is at 0. With a limit of 2,
      // [[1]] would pass and the third bracket of [[[1]]] would throw.
      if (depth >= kMaxJsonNesting &&
          (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start))
        throw TooDeep{};
      return true;
    };
    out = Json::parse(text.begin(), text.end(), limit);
    return true;
  } catch (const TooDeep&) {
    error = file + ": bad JSON: nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
  } catch (const Json::out_of_range& e) {
    // 406: a number too large for a double.
    error = file + ": bad JSON: a number is out of range (" + std::string(e.what()) + ")";
  } catch (const std::exception& e) {
    error = file + ": bad JSON: " + e.what();
  }
  // Reached from every handler: drops whatever tree the caller's variable held before.
  out = nullptr;
  return false;
}

std::string ContentExceptionText(const std::string& where, const std::exception& e) {
  std::string what = e.what();
  // nlohmann's messages start "[json.exception.type_error.302] "; the id says nothing to a content author.
  if (!what.empty() && what[0] == '[') {
    // Cuts through the first "] ", so "[json.exception.type_error.302] type must be string"
    // becomes "type must be string". Without that mark the text stays whole.
    if (const size_t end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
  }
  return where + ": " + what;
}

// Empty parts are left out together with their separators: ("a.json", "track", "width", "missing")
// gives "a.json: track: field 'width': missing", and an empty field gives "a.json: track:
// missing".
std::string ContentErrorLine(const std::string& file, const std::string& object, const std::string& field,
                             const std::string& what) {
  std::string s = file;
  if (!object.empty()) s += ": " + object;
  if (!field.empty()) s += ": field '" + field + "'";
  return s + ": " + what;
}

}  // namespace kv
