/*
 * Turns a run's start, input steps and frame times into checksummed bytes and back, and works out
 * the hashes by which two runs can be compared. ReplayRecorder gathers a run in one ReplayData,
 * which EncodeReplay packs into tagged sections and WriteReplayFile puts on the disk;
 * ReadReplayFile and DecodeReplay go the other way, and ReplayPlayer hands the records out again.
 * Writing and reading share no table of fields, so a change of order or width on one side has to
 * be made on the other too.
 */
#include "platform/runtime/replay.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <system_error>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kv {

namespace {

constexpr std::string_view kMagic = "KVREPLAY";
constexpr char kHead[] = "HEAD", kSteps[] = "STEP", kFrames[] = "FRAM", kClock[] = "CLCK", kRandom[] = "RAND",
               kEnd[] = "END ";
constexpr size_t kMaxRandomText = 16 << 10;  // a Mersenne twister's state as text is about 7 kB

// Passing an earlier result as `h` goes on from it: Fnv(b, Fnv(a)) equals the hash of a and b
// joined, which ContentHash uses to chain its files.
uint64_t Fnv(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// ---- writing

void PutU32(std::string& out, uint32_t v) {
  // Lowest byte first, by shifts, so the file does not depend on the machine's byte order;
  // Reader::Fixed undoes it.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutString(std::string& out, const std::string& s) {
  PutU32(out, static_cast<uint32_t>(s.size()));
  out += s;
}
// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02,
// and anything below 128 takes one byte.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
// Exactly four bytes of the tag are copied whatever its length, so a tag must have four; that is
// why kEnd carries a trailing space.
void PutSection(std::string& out, std::string_view tag, const std::string& payload) {
  out.append(tag.data(), 4);
  PutU32(out, static_cast<uint32_t>(payload.size()));
  out += payload;
}

// The change from one step's field to the next, wrapping like the 32-bit field.
int32_t Delta(int32_t from, int32_t to) {
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}
// Moves the sign to the lowest bit, so that small changes either way give small varints: 0, -1, 1,
// -2 become 0, 1, 2, 3.
uint64_t ZigzagOf(int32_t d) {
  const uint32_t u = static_cast<uint32_t>(d);
  return static_cast<uint64_t>((u << 1) ^ (d < 0 ? 0xffffffffu : 0u));
}
int32_t Unzigzag(uint64_t z) {
  const uint32_t u = static_cast<uint32_t>(z);
  return static_cast<int32_t>((u >> 1) ^ (0u - (u & 1u)));
}

// Step records as tokens (varints): an even token 2n repeats the last record
// n times; 4z+1 changes field 0 alone by the zigzag delta z; 4m+3 changes the
// fields of bit mask m, each by a zigzag delta that follows. The record before
// the first step is all zeros.
std::string EncodeSteps(uint32_t fields, const std::vector<int32_t>& steps) {
  // For two fields, the steps (0,0) (0,0) (5,0) (5,-1) give the tokens 4 (repeat twice), 41 (field
  // 0 by +5, zigzag 10), then 11 (mask 2) followed by 1 (zigzag of -1).
  std::string out;
  PutU32(out, fields);
  const size_t n = fields ? steps.size() / fields : 0;
  PutU64(out, n);
  std::vector<int32_t> prev(fields, 0);
  uint64_t run = 0;
  for (size_t s = 0; s < n; ++s) {
    const int32_t* cur = &steps[s * fields];
    uint32_t mask = 0;
    for (uint32_t i = 0; i < fields; ++i)
      if (cur[i] != prev[i]) mask |= 1u << i;
    if (mask == 0) {
      ++run;
      continue;
    }
    // The waiting repeats go out before the change, because the decoder repeats the record as it
    // stands when it meets the token.
    if (run) PutVarint(out, run << 1), run = 0;
    if (mask == 1) {
      PutVarint(out, (ZigzagOf(Delta(prev[0], cur[0])) << 2) | 1);
    } else {
      PutVarint(out, (static_cast<uint64_t>(mask) << 2) | 3);
      for (uint32_t i = 0; i < fields; ++i)
        if (mask & (1u << i)) PutVarint(out, ZigzagOf(Delta(prev[i], cur[i])));
    }
    std::copy(cur, cur + fields, prev.begin());
  }
  // Steps that end in a run have no later change to flush it.
  if (run) PutVarint(out, run << 1);
  return out;
}

// ---- reading

struct Reader {
  // `in` is what is still unread. Once a read fails, `ok` stays false and later reads give zero or
  // an empty string, so a caller can read several fields in a row and check `ok` once at the end.
  std::string_view in;
  bool ok = true;
  bool Take(size_t n, std::string_view& out) {
    if (!ok || in.size() < n) return ok = false;
    out = in.substr(0, n);
    in.remove_prefix(n);
    return true;
  }
  uint64_t Fixed(int bytes) {
    std::string_view b;
    if (!Take(static_cast<size_t>(bytes), b)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(b[static_cast<size_t>(i)])) << (8 * i);
    return v;
  }
  uint32_t U32() { return static_cast<uint32_t>(Fixed(4)); }
  uint64_t U64() { return Fixed(8); }
  std::string String(size_t limit) {
    const uint32_t n = U32();
    std::string_view b;
    if (!ok || n > limit || !Take(n, b)) return ok = false, std::string();
    return std::string(b);
  }
  uint64_t Varint() {
    uint64_t v = 0;
    // Ten bytes at most (shifts 0 to 63); a tenth that still has its top bit set fails the reader.
    for (int shift = 0; shift < 64; shift += 7) {
      if (!ok || in.empty()) return ok = false, 0;
      const auto c = static_cast<unsigned char>(in.front());
      in.remove_prefix(1);
      v |= static_cast<uint64_t>(c & 0x7f) << shift;
      if (!(c & 0x80)) return v;
    }
    return ok = false, 0;
  }
};

bool DecodeSteps(std::string_view payload, uint32_t& fields, std::vector<int32_t>& steps) {
  Reader r{payload};
  fields = r.U32();
  const uint64_t n = r.U64();
  if (!r.ok || fields == 0 || fields > kMaxReplayFields || n > kMaxReplaySteps) return false;
  steps.clear();
  // The count comes from the file and may be wrong, so the reservation is also bounded by the
  // payload's size; a small file with a huge count does not claim memory for it up front.
  steps.reserve(static_cast<size_t>(std::min<uint64_t>(n, payload.size() * 64)) * fields);
  std::vector<int32_t> prev(fields, 0);
  uint64_t have = 0;
  while (have < n) {
    const uint64_t t = r.Varint();
    if (!r.ok) return false;
    uint64_t repeat = 1;
    if ((t & 1) == 0) {
      repeat = t >> 1;
      // A repeat of zero would add nothing, and one past the announced count would overshoot it;
      // both are refused before any record is copied.
      if (repeat == 0 || repeat > n - have) return false;
    } else if ((t & 2) == 0) {
      // Unzigzag keeps only 32 bits, so a larger value is refused here instead of being cut down
      // to some other delta.
      if ((t >> 2) > 0xffffffffull) return false;
      prev[0] = static_cast<int32_t>(static_cast<uint32_t>(prev[0]) + static_cast<uint32_t>(Unzigzag(t >> 2)));
    } else {
      const uint64_t mask = t >> 2;
      // A bit at or above the field count would name a field that does not exist. With 3 fields,
      // masks 1 to 7 are accepted.
      if (mask == 0 || mask >= (uint64_t{1} << fields)) return false;
      for (uint32_t i = 0; i < fields; ++i) {
        if (!(mask & (uint64_t{1} << i))) continue;
        const uint64_t z = r.Varint();
        if (!r.ok || z > 0xffffffffull) return false;
        prev[i] = static_cast<int32_t>(static_cast<uint32_t>(prev[i]) + static_cast<uint32_t>(Unzigzag(z)));
      }
    }
    for (uint64_t k = 0; k < repeat; ++k) steps.insert(steps.end(), prev.begin(), prev.end());
    have += repeat;
  }
  // Bytes left after the last step mean the count and the tokens disagree.
  return r.in.empty();
}

// The clock: its doubles bit for bit, then its counters.
std::string EncodeClock(const Time& t) {
  std::string out;
  // The order here is the file's layout: DecodeClock reads the same nine doubles and then the same
  // three counters back by position.
  for (double d : {t.timeScale, t.deltaTime, t.unscaledDeltaTime, t.time, t.unscaledTime, t.realtimeSinceStartup,
                   t.fixedDeltaTime, t.fixedTime, t.maximumDeltaTime})
    PutU64(out, std::bit_cast<uint64_t>(d));
  for (int64_t n : {t.fixedStepCount, t.inputStepCount, t.frameCount}) PutU64(out, static_cast<uint64_t>(n));
  return out;
}

bool DecodeClock(std::string_view payload, Time& t) {
  Reader r{payload};
  double* doubles[] = {&t.timeScale,      &t.deltaTime,    &t.unscaledDeltaTime,
                       &t.time,           &t.unscaledTime, &t.realtimeSinceStartup,
                       &t.fixedDeltaTime, &t.fixedTime,    &t.maximumDeltaTime};
  for (double* d : doubles) {
    *d = std::bit_cast<double>(r.U64());
    // Any bit pattern can come out of a file, NaN and infinity included. A payload that is too
    // short reads as zeros, which pass here, and is caught by the check of r.ok at the end.
    if (!std::isfinite(*d) || *d < 0) return false;
  }
  for (int64_t* n : {&t.fixedStepCount, &t.inputStepCount, &t.frameCount}) {
    *n = static_cast<int64_t>(r.U64());
    if (*n < 0) return false;
  }
  // The flag is not stored; a decoded clock stands outside a fixed step.
  t.inFixedStep = false;
  return r.ok && r.in.empty() && t.fixedDeltaTime > 0 && t.maximumDeltaTime > 0;
}

// Parses the text into a throwaway generator, so that a state that cannot be read fails the
// decoding and not ApplyReplayStart, which reads it straight into the world's generator.
bool DecodeRandom(std::string_view text) {
  if (text.empty() || text.size() > kMaxRandomText) return false;
  std::istringstream in{std::string(text)};
  std::mt19937 g;
  in >> g;
  return !in.fail();
}

}  // namespace

void KeepReplayStart(ReplayData& data, const World& world, const std::mt19937& random) {
  data.clock = world.time();
  std::ostringstream out;
  out << random;
  data.random = out.str();
}

void ApplyReplayStart(const ReplayData& data, World& world) {
  if (data.clock) world.time() = *data.clock;
  if (!data.random.empty()) {
    std::istringstream in(data.random);
    in >> world.random();
  }
}

double QuantiseFrameTime(double dt) {
  // Written as a negation so that NaN lands here too, along with zero and negative times; all of
  // them become one unit, 0.1 ms.
  if (!(dt > 0)) return 1 / kFrameTimeUnits;
  // The cap of 1e6 keeps an infinite or huge time within what llround can return; the clamp then
  // allows 1 to 100000 units, up to 10 seconds. A dt of 0.01667 is 166.7 units, rounds to 167 and
  // comes back as 0.0167.
  return static_cast<double>(std::clamp(std::llround(std::min(dt, 1e6) * kFrameTimeUnits), 1LL, 100LL * 1000)) /
         kFrameTimeUnits;
}

std::string EncodeReplay(const ReplayData& d) {
  std::string out(kMagic);
  PutU32(out, d.header.format);
  std::string head;
  PutString(head, d.header.scene);
  PutU32(head, d.header.seed);
  PutString(head, d.header.gameVersion);
  PutU64(head, d.header.contentHash);
  PutU32(head, d.header.width);
  PutU32(head, d.header.height);
  PutSection(out, kHead, head);
  // HEAD and STEP are always written, as DecodeReplay refuses a file without them; the other
  // sections appear only when they hold something.
  PutSection(out, kSteps, EncodeSteps(d.fields, d.steps));
  if (!d.frames.empty()) PutSection(out, kFrames, EncodeSteps(1, d.frames));
  if (d.clock) PutSection(out, kClock, EncodeClock(*d.clock));
  if (!d.random.empty()) PutSection(out, kRandom, d.random);
  for (const auto& [tag, payload] : d.extra) PutSection(out, tag, payload);
  // Taken before the END section is added, so it covers the magic, the format and every section
  // before END, but not END's own tag and length.
  const uint64_t sum = Fnv(out);
  std::string end;
  PutU64(end, sum);
  PutSection(out, kEnd, end);
  return out;
}

bool DecodeReplay(std::string_view bytes, const std::string& file, ReplayData& out, std::string& error) {
  // Starts from an empty result, so nothing of an earlier replay stays. After a failure `out` may
  // hold the sections decoded up to then.
  out = ReplayData{};
  const std::string name = "replay: " + file;
  if (bytes.size() > kMaxReplayBytes) {
    error = name + " is larger than " + std::to_string(kMaxReplayBytes >> 20) + " MiB";
    return false;
  }
  if (bytes.substr(0, kMagic.size()) != kMagic) {
    error = bytes.substr(0, 16) == "kelvane-replay 1"
                ? name + " is a replay of format 1, which this game no longer reads"
                : name + " is not a replay file";
    return false;
  }
  Reader r{bytes.substr(kMagic.size())};
  const uint32_t format = r.U32();
  if (!r.ok) {
    error = name + " is cut short";
    return false;
  }
  if (format != kReplayFormat) {
    error = format > kReplayFormat ? name + " was recorded in replay format " + std::to_string(format) +
                                         " by a newer game; this one reads format " + std::to_string(kReplayFormat)
                                   : name + " is a replay of format " + std::to_string(format) +
                                         ", which this game no longer reads";
    return false;
  }
  bool head = false, steps = false;
  for (;;) {
    // The offset of this section's tag in the whole file, as r.in is always the tail of `bytes`.
    // At END it marks where the checksummed part stops.
    const size_t at = bytes.size() - r.in.size();
    std::string_view tag, payload;
    // Running out of bytes leaves the loop for the \"cut short\" error below; the only successful
    // way out is through END.
    if (!r.Take(4, tag)) break;
    const uint32_t length = r.U32();
    if (!r.Take(length, payload)) break;
    if (tag == kEnd) {
      Reader e{payload};
      const uint64_t sum = e.U64();
      // The checksum is compared only here, after the earlier sections were decoded, so each
      // section's decoder has to cope with damaged bytes by itself.
      if (!e.ok || !e.in.empty() || sum != Fnv(bytes.substr(0, at))) {
        error = name + " is damaged (its checksum does not match)";
        return false;
      }
      if (!r.in.empty()) {
        error = name + " has bytes after its end";
        return false;
      }
      if (!head || !steps) {
        error = name + " has no " + (head ? "steps" : "header");
        return false;
      }
      return true;
    }
    if (tag == kHead) {
      Reader h{payload};
      out.header.format = format;
      out.header.scene = h.String(256);
      out.header.seed = h.U32();
      out.header.gameVersion = h.String(256);
      out.header.contentHash = h.U64();
      out.header.width = h.U32();
      out.header.height = h.U32();
      if (!h.ok || !h.in.empty()) {
        error = name + " has a damaged header";
        return false;
      }
      head = true;
    } else if (tag == kSteps) {
      if (!DecodeSteps(payload, out.fields, out.steps)) {
        error = name + " has damaged steps";
        return false;
      }
      steps = true;
    } else if (tag == kFrames) {
      // Frame times are stored as step records of a single field, so any other field count is
      // damage, and so is a time of zero or less.
      uint32_t one = 0;
      if (!DecodeSteps(payload, one, out.frames) || one != 1 ||
          std::any_of(out.frames.begin(), out.frames.end(), [](int32_t f) { return f <= 0; })) {
        error = name + " has damaged frame times";
        return false;
      }
    } else if (tag == kClock) {
      Time clock;
      if (!DecodeClock(payload, clock)) {
        error = name + " has a damaged clock";
        return false;
      }
      out.clock = clock;
    } else if (tag == kRandom) {
      if (!DecodeRandom(payload)) {
        error = name + " has a damaged random state";
        return false;
      }
      out.random = std::string(payload);
    } else {
      // An unknown tag is no error: its payload is kept, and EncodeReplay writes it out again. If
      // a tag comes twice, the later payload wins.
      out.extra[std::string(tag)] = std::string(payload);
    }
  }
  error = name + " is cut short";
  return false;
}

int ReadReplayFile(const std::string& path, ReplayData& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "replay: cannot read " + path + ": " + std::strerror(errno);
    return 2;
  }
  // Chunks up to the limit: /dev/zero or a FIFO has no size to ask for.
  std::string bytes;
  char chunk[1 << 16];
  size_t got = 0;
  // Stops once the limit is passed, by less than a chunk, which is enough for DecodeReplay to
  // refuse the file as too large.
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kMaxReplayBytes) {
    bytes.append(chunk, got);
    // No magic in sight: no need to read on to know it is no replay.
    if (bytes.size() >= kMagic.size() && std::string_view(bytes).substr(0, kMagic.size()) != kMagic) break;
  }
  // Asked before fclose, after which `f` can no longer be used.
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    error = "replay: cannot read " + path;
    return 2;
  }
  return DecodeReplay(bytes, path, out, error) ? 0 : 3;
}

bool WriteReplayFile(const std::string& path, const ReplayData& data) {
  // The process id keeps two processes that write the same path from sharing a temporary file.
  const std::string temp = path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    Log("replay: cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  const std::string bytes = EncodeReplay(data);
  // From here `err` holds the first failure only; the flush and the close still run after it, but
  // do not replace the reason that is logged. EINVAL from fsync is let through, since it means the
  // target does not support syncing.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int err = ok ? 0 : errno;
  if (std::fflush(f) != 0 && ok) ok = false, err = errno;
  // On the disk before the rename, so the new name never points at a hole.
  if (ok && fsync(fileno(f)) != 0 && errno != EINVAL) ok = false, err = errno;
  if (std::fclose(f) != 0 && ok) ok = false, err = errno;
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temp, path, ec);
    if (!ec) return true;
    Log("replay: cannot write " + path + ": " + ec.message());
  } else {
    Log("replay: cannot write " + path + ": " + std::strerror(err ? err : EIO));
  }
  // Reached after a failed write as well as a failed rename; the reason is already logged, so `ec`
  // can be reused.
  std::filesystem::remove(temp, ec);
  return false;
}

uint64_t ContentHash(const std::string& contentRoot) {
  static std::mutex mutex;
  static std::map<std::string, uint64_t> known;
  // Held for the whole walk, so a second thread asking meanwhile waits and then finds the result.
  // Later changes to the files do not show in this process.
  std::lock_guard lock(mutex);
  if (const auto it = known.find(contentRoot); it != known.end()) return it->second;
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(contentRoot, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec))
      files.emplace_back(it->path().lexically_relative(contentRoot).generic_string(), it->path());
  // The directory walk promises no order, so sorting by relative path is what makes the hash
  // repeatable.
  std::sort(files.begin(), files.end());
  uint64_t h = Fnv("kelvane content");
  std::string bytes;
  for (const auto& [name, path] : files) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    bytes.clear();
    if (f) {
      char chunk[1 << 16];
      size_t got = 0;
      while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
      std::fclose(f);
    }
    std::string head;
    // The name's length and the file's size go in ahead of the bytes, so that moving a byte from a
    // name to its content, or from one file to the next, feeds the hash a different sequence.
    PutString(head, name);
    PutU64(head, bytes.size());
    h = Fnv(bytes, Fnv(head, h));
  }
  known[contentRoot] = h;
  return h;
}

void ReplayRecorder::Record(std::span<const int32_t> fields) {
  if (data_.fields == 0) data_.fields = static_cast<uint32_t>(std::min(fields.size(), kMaxReplayFields));
  // Each record gets exactly the fixed number of fields: extra ones are dropped and absent ones
  // stored as 0, which keeps `steps` a whole number of records.
  for (size_t i = 0; i < data_.fields; ++i) data_.steps.push_back(i < fields.size() ? fields[i] : 0);
}

void ReplayRecorder::AmendLast(std::span<const int32_t> fields) {
  // Without a recorded step there is nothing to amend; past this check the field count is above
  // zero.
  if (data_.steps.empty()) return;
  int32_t* last = &data_.steps[data_.steps.size() - data_.fields];
  for (size_t i = 0; i < data_.fields; ++i) last[i] = i < fields.size() ? fields[i] : 0;
}

double ReplayRecorder::RecordFrame(double dt) {
  // Only the whole units are stored, and the frame has to run with the returned value, not with
  // `dt`: NextFrame divides the same integer by the same constant and so gives the identical
  // double.
  const auto units = static_cast<int32_t>(std::clamp(std::lround(dt * kFrameTimeUnits), 1L, 100L * 1000));
  data_.frames.push_back(units);
  return units / kFrameTimeUnits;
}

bool ReplayRecorder::Save(const std::string& path) const { return WriteReplayFile(path, data_); }

bool ReplayPlayer::Next(std::span<int32_t> fields) {
  // Counted before the end is checked, so stepsAsked keeps growing after the last record; `fields`
  // is then left untouched.
  ++asked_;
  if (finished()) return false;
  // next_ counts steps, not integers, hence the multiplication.
  const int32_t* rec = &data_.steps[next_ * data_.fields];
  for (size_t i = 0; i < fields.size(); ++i) fields[i] = i < data_.fields ? rec[i] : 0;
  ++next_;
  return true;
}

double ReplayPlayer::NextFrame(double otherwise) {
  // Frames have their own position, apart from the steps, as one frame need not match one input
  // step.
  if (nextFrame_ >= data_.frames.size()) return otherwise;
  return data_.frames[nextFrame_++] / kFrameTimeUnits;
}

namespace {
HashExclusions& Exclusions() {
  static HashExclusions exclusions;
  return exclusions;
}
}  // namespace

void SetTransformsHashExclusions(HashExclusions exclusions) { Exclusions() = std::move(exclusions); }

uint64_t TransformsHash(const World& world) {
  const_cast<World&>(world).Settle();  // what an unseen world put off, as it would stand
  std::vector<const GameObject*> left;
  if (Exclusions()) left = Exclusions()(world);
  // Climbs from the object to its root, so an excluded object takes everything below it out of the
  // hash.
  auto leftOut = [&left](const GameObject* o) {
    for (const Transform* t = &o->transform(); t; t = t->parent())
      if (std::find(left.begin(), left.end(), &t->gameObject()) != left.end()) return true;
    return false;
  };
  const int scene = const_cast<World&>(world).scenes().active().id;  // read only
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  std::vector<const GameObject*> seen;
  for (Component* c : world.FindObjectsOfType<Component>(true)) {
    const GameObject* o = &c->gameObject();
    // An object with several components turns up once for each; comparing with the last one seen
    // counts it once, as long as its components come one after another.
    if (!seen.empty() && seen.back() == o) continue;
    seen.push_back(o);
    const Transform* root = &o->transform();
    while (root->parent()) root = root->parent();
    // Whether an object outlives its scene is asked of its root, so children follow the object at
    // the top.
    if (o->sceneId() != scene || root->gameObject().survivesLoads() || (!left.empty() && leftOut(o))) continue;
    const Vec3 p = o->transform().position();
    const Quat q = o->transform().rotation();
    // The raw bytes are hashed, with no rounding: a difference in the last bit of one coordinate
    // changes the result.
    mix(&p, sizeof p);
    mix(&q, sizeof q);
  }
  return h;
}

}  // namespace kv
