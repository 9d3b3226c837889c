// Hostile content files: each is refused at load with the content exit
// status and one line naming the file, within a memory limit and a time
// limit, before any race starts.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/harness.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, which Replace then reports as a failure
// because its pattern is not there.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes on return, so the text is on file before the game is started on it.
void Spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Replaces the first `from` (which must be there) with `to`.
std::function<std::string(std::string)> Replace(std::string from, std::string to) {
  // The strings are captured by copy, because the edit runs long after the call that built it has
  // returned.
  return [from, to](std::string text) {
    const size_t at = text.find(from);
    // Without this check, a change in the shipped content would leave the file unbroken and the
    // case would no longer test what it says.
    if (at == std::string::npos) {
      ADD_FAILURE() << "no '" << from << "' to replace";
      return text;
    }
    return text.replace(at, from.size(), to);
  };
}

// Ignores the shipped text, for cases that need a complete document of their own.
std::function<std::string(std::string)> Whole(std::string text) {
  return [text](std::string) { return text; };
}

// Nested(2, "[", "]", "1") gives "[[1]]". Built with loops, so a depth of 100,000 costs this test
// no stack.
std::string Nested(int depth, const std::string& open, const std::string& close, const std::string& inner) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// Corners run from (0, 0) to (metres, metres), so a side above 5000 already breaks the limit on a
// single coordinate.
std::string Square(int metres) {
  const std::string m = std::to_string(metres);
  return R"({"theme": "meadow", "points": [{"x": 0, "z": 0}, {"x": )" + m + R"(, "z": 0}, {"x": )" + m +
         R"(, "z": )" + m + R"(}, {"x": 0, "z": )" + m + "}]}";
}

// An empty `says` is found in any output, so cases without a set wording pass that check.
struct Case {
  const char* what;
  const char* file;  // under the content folder
  std::function<std::string(std::string)> edit;
  const char* says = "";  // part of the message, where its wording matters
};

TEST(HostileContent, EveryBrokenFileExitsWithTheContentStatusAndOneLineNamingIt) {
  // Takes the place of `"name": "Sky",` and ends in the same comma, so the rest of the object
  // still parses and the depth alone is at fault.
  const std::string children = R"("name": "Sky", "children": [)" +
                               Nested(10000, R"({"name": "n", "children": [)", "]}", "") + "],";
  // Many edits leave well-formed JSON, so that one rule at a time is put to the test. 1e999 is
  // valid JSON but beyond a double, the 17 MB of spaces change only the size, and 4294967296 would
  // wrap to 0 in 32 bits. The 4.5 km square is centred on the origin: its corners at 2250 pass the
  // coordinate limit, leaving the 4000 m extent to refuse it.
  const Case cases[] = {
      {"a number beyond double range", "scenes/level_1.json", Replace(R"("carIndex": 1)", R"("carIndex": 1e999)")},
      {"a name that is not a string", "scenes/level_1.json", Replace(R"("name": "Sun")", R"("name": 5)")},
      {"10,000 nested children", "scenes/level_1.json", Replace(R"("name": "Sky",)", children)},
      {"100,000 nested arrays in a field", "scenes/level_1.json",
       Replace(R"("carIndex": 1)", R"("carIndex": )" + Nested(100000, "[", "]", "1")), "nested deeper than 64 levels"},
      {"a rider slot of -1", "scenes/level_1.json", Replace(R"("carIndex": 1)", R"("carIndex": -1)")},
      {"a bike count of -1", "scenes/level_1.json", Replace(R"("total_bikes": 5)", R"("total_bikes": -1)"),
       "field 'total_bikes': must be 1 to 5, not -1"},
      {"a bike count of 1e10", "scenes/level_1.json", Replace(R"("total_bikes": 5)", R"("total_bikes": 1e10)")},
      {"a negative field of view", "scenes/level_1.json", Replace(R"("fieldOfView": 60)", R"("fieldOfView": -60)")},
      {"a layer of 2^32", "scenes/level_1.json", Replace(R"("name": "Sky",)", R"("name": "Sky", "layer": 4294967296,)")},
      {"a file larger than the limit", "scenes/level_1.json",
       [](std::string text) { return text + std::string(17 << 20, ' '); }},
      {"a broken shared scene", "scenes/Essential.json", Replace(R"("objects")", R"("objectz")")},
      {"a template with a huge number", "templates/dirtbike.json", Replace(R"("name": )", R"("layer": 1e400, "name": )")},
      {"a 20 km square track", "tracks/meadow_loop.json", Whole(Square(20000)), "field 'x': must be between -5000 and 5000"},
      {"a 4.5 km square track", "tracks/meadow_loop.json",
       Whole(R"({"theme": "meadow", "points": [{"x": -2250, "z": -2250}, {"x": 2250, "z": -2250}, )"
             R"({"x": 2250, "z": 2250}, {"x": -2250, "z": 2250}]})"),
       "a track fits in 4000 m by 4000 m"},
      {"a 15 km track under five times its theme's scenery", "tracks/meadow_loop.json",
       Whole([] {
         // A rounded square 3990 m across: within every bound but the scenery budget.
         std::string points;
         for (int i = 0; i < 400; ++i) {
           const double a = 6.283185307179586 * i / 400;
           const double c = std::cos(a), s = std::sin(a);
           // The power 0.3 pushes the circle out towards a square: at 45 degrees 0.707 becomes
           // about 0.90, so x is near 1798 instead of 1411. The power is taken of the absolute
           // value and the sign put back after, since a negative base with a fractional exponent
           // gives NaN.
           const double x = 1995 * std::copysign(std::pow(std::fabs(c), 0.3), c);
           const double z = 1995 * std::copysign(std::pow(std::fabs(s), 0.3), s);
           points += (i ? "," : "") + std::string("{\"x\": ") + std::to_string(x) + ", \"z\": " + std::to_string(z) + "}";
         }
         return R"({"theme": "meadow", "scenery": {"density": 5}, "points": [)" + points + "]}";
       }()),
       "too much scenery"},
      {"a track cut short", "tracks/meadow_loop.json", [](std::string text) { return text.substr(0, text.size() / 2); }},
      {"a material with an unbounded glow", "materials.json",
       Whole(R"({"materials": {"glow": {"emissiveIntensity": 1e999}}})")},
      {"a material of the wrong type", "materials.json", Whole(R"({"materials": {"glow": {"lit": "yes"}}})")},
      {"a clip set cut short", "anims/rider.json", [](std::string text) { return text.substr(0, text.size() / 3); }},
      {"a clip of negative length", "anims/rider.json", Replace(R"("length": )", R"("length": -)")},
      {"an empty build list", "scenes/build.json", Whole(R"({"scenes": []})")},
      {"a translation cut short (the player never chose it)", "locales/fr.json",
       [](std::string text) { return text.substr(0, text.size() / 2); }, "language fr: "},
  };
  const fs::path pristine = AssetDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir folder("hostile");
    const fs::path root = folder.path();
    const fs::path assets = root / "assets";
    // Every case gets a fresh copy with one file changed, so breakages never add up and the
    // shipped content stays as it is.
    fs::copy(pristine, assets, fs::copy_options::recursive);
    Spit(assets / c.file, c.edit(Slurp(assets / c.file)));
    // At most 1 GB of address space and a minute; the level must not start racing.
    const std::string cmd = "ulimit -v 1048576; timeout 60 " + std::string(KELVANE_BINARY) +
                            " --headless --level 1 --seconds 2 --assets " + assets.string() + " --data-dir " +
                            (root / "data").string() + " 2>&1";
    std::string out;
    // The shell applies the limit to itself and to what it starts; ulimit counts in units of 1024
    // bytes, so 1048576 is 1 GB. Error output is merged in, so the message is found on either
    // stream.
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // Called once the output has been read to its end, and returns a wait status that has to be
    // unpacked before it is compared.
    const int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st)) << out;
    // A run cut off by timeout would exit 124, so a hang fails here too.
    EXPECT_EQ(WEXITSTATUS(st), 3) << out;
    int naming = 0;
    for (size_t at = 0; at < out.size();) {
      // With no newline left, find returns npos and the minimum brings it back to the size, so an
      // unfinished last line still counts and the next step ends the loop.
      const size_t end = std::min(out.find('\n', at), out.size());
      if (out.compare(at, end - at, "") != 0 && out.substr(at, end - at).find(c.file) != std::string::npos) ++naming;
      at = end + 1;
    }
    // Exactly one: none would leave the user without the file's name, and two would mean the same
    // fault is reported again.
    EXPECT_EQ(naming, 1) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_EQ(out.find("analytics: Start"), std::string::npos) << "the race started:\n" << out;
  }
}

}  // namespace
}  // namespace kvtest
