/*
 * Samples a run at a given race-clock time and converts runs to bytes and back. One pose track
 * codec serves two wrappers: the section stored inside a replay, and the older standalone file
 * with its magic text and checksum. Encoder and decoder both carry a running position in whole
 * millimetres from pose to pose, so a track has to be read from its start and in order. The
 * decoders check sizes and ranges as they go and hand back an empty result on failure.
 */
#include "game/ghost/ghost_track.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace kelvane {

// ---------------------------------------------------------------- the run

double GhostRun::Duration() const { return poses.empty() ? 0.0 : static_cast<double>(poses.size() - 1) * kGhostStep; }

GhostPose GhostRun::At(double seconds) const {
  if (poses.empty()) return {};
  // Times outside the run stick to its ends, which lets callers ask for a moment before the start.
  // Within it, 0.025 s gives 2.5 steps: pose 2 blended halfway to pose 3.
  const double steps = std::clamp(seconds / kGhostStep, 0.0, static_cast<double>(poses.size() - 1));
  // A clock a rounding error short of a step boundary is on it.
  const double whole = std::floor(steps + 1e-6);
  const size_t i = std::min(static_cast<size_t>(whole), poses.size() - 1);
  if (i + 1 >= poses.size()) return poses.back();
  // When the nudge above rounds 2.9999999 up to 3, the difference is slightly negative; the floor
  // of 0 stops the blend from running backwards.
  const float t = static_cast<float>(std::max(0.0, steps - whole));
  const GhostPose& a = poses[i];
  const GhostPose& b = poses[i + 1];
  return {kv::math::Lerp(a.position, b.position, t), kv::math::Slerp(a.rotation, b.rotation, t)};
}

// ---------------------------------------------------------------- bytes

namespace {

// Being reserved as the marker, this value can't be a delta, so deltas run from -32767 to 32767
// mm.
constexpr int16_t kAbsolute = std::numeric_limits<int16_t>::min();  // marks a position written whole
constexpr float kMillimetres = 1000.0f;
constexpr float kRotationScale = 32767.0f;
constexpr std::string_view kMagic = "kelvane-ghost\n";
constexpr uint32_t kFormat = 2;
// Worst case of one pose: the marker, an absolute position, a rotation.
constexpr size_t kMaxPoseBytes = 2 + 12 + 8;

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutI16(std::string& out, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  out.push_back(static_cast<char>(u & 0xff));
  out.push_back(static_cast<char>(u >> 8));
}

// Reads little-endian values off the front of a byte view.
struct Reader {
  // A view, so the bytes must outlive the reader. A failed read leaves both the view and the
  // output value as they were.
  std::string_view rest;
  bool U32(uint32_t& v) {
    if (rest.size() < 4) return false;
    v = 0;
    // The cast to uint8_t comes first because char may be signed, and a byte of 0x80 or more would
    // then smear ones over the higher bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(rest[static_cast<size_t>(i)])) << (8 * i);
    rest.remove_prefix(4);
    return true;
  }
  bool I32(int32_t& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool I16(int16_t& v) {
    if (rest.size() < 2) return false;
    const auto u = static_cast<uint16_t>(static_cast<uint8_t>(rest[0]) | (static_cast<uint8_t>(rest[1]) << 8));
    v = static_cast<int16_t>(u);
    rest.remove_prefix(2);
    return true;
  }
};

int32_t ToMillimetres(float metres) {
  const double mm = std::round(static_cast<double>(metres) * kMillimetres);
  // The clamp keeps the value inside int32_t range, where the cast is defined.
  return static_cast<int32_t>(std::clamp(mm, -2.0e9, 2.0e9));
}

uint32_t Fnv1a(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

std::string EncodePoseTrack(const std::vector<GhostPose>& poses) {
  std::string out;
  // The usual pose takes 14 bytes, three 2-byte deltas and four 2-byte rotation parts; one with a
  // whole position takes 22.
  out.reserve(4 + poses.size() * 14);
  PutU32(out, static_cast<uint32_t>(poses.size()));
  int32_t prev[3] = {0, 0, 0};
  bool first = true;
  for (const GhostPose& p : poses) {
    int32_t mm[3];
    // The first pose never fits as a delta, so a track opens with a whole position, as
    // DecodePoseTrack demands.
    bool fits = !first;
    for (int i = 0; i < 3; ++i) {
      mm[i] = ToMillimetres(p.position[i]);
      // Widened to 64 bits because two clamped positions can lie 4.0e9 apart. A step of 250 mm
      // fits; one of 40000 mm on a single axis makes the whole pose absolute.
      const int64_t d = static_cast<int64_t>(mm[i]) - prev[i];
      if (d <= kAbsolute || d > std::numeric_limits<int16_t>::max()) fits = false;
    }
    if (fits) {
      for (int i = 0; i < 3; ++i) PutI16(out, static_cast<int16_t>(mm[i] - prev[i]));
    } else {
      PutI16(out, kAbsolute);
      for (int32_t v : mm) PutU32(out, static_cast<uint32_t>(v));
    }
    // Keeps the rounded millimetres, not the original floats: the decoder sums the same integers,
    // so rounding errors don't build up along the track.
    std::copy(mm, mm + 3, prev);
    first = false;
    kv::Quat q = glm::normalize(p.rotation);
    if (q.w < 0) q = -q;  // one sign for the same turn
    // The order w, x, y, z must match the Quat constructor call in DecodePoseTrack.
    for (float c : {q.w, q.x, q.y, q.z})
      PutI16(out, static_cast<int16_t>(std::lround(std::clamp(c, -1.0f, 1.0f) * kRotationScale)));
  }
  return out;
}

bool DecodePoseTrack(std::string_view bytes, std::vector<GhostPose>& poses, std::string& error) {
  poses.clear();
  Reader r{bytes};
  uint32_t count = 0;
  if (!r.U32(count)) {
    error = "the pose track is cut short";
    return false;
  }
  // The count comes from the data, so it is bounded before it sizes the reserve below.
  if (count == 0 || count > kMaxGhostPoses) {
    error = "the pose track holds " + std::to_string(count) + " steps (1 to " + std::to_string(kMaxGhostPoses) + " expected)";
    return false;
  }
  // A quick bound before the loop: 100 steps need between 1400 and 2200 bytes. The exact length is
  // settled after the last step.
  if (r.rest.size() < static_cast<size_t>(count) * 14 || r.rest.size() > static_cast<size_t>(count) * kMaxPoseBytes) {
    error = "the pose track's size does not match its " + std::to_string(count) + " steps";
    return false;
  }
  poses.reserve(count);
  int32_t at[3] = {0, 0, 0};
  for (uint32_t n = 0; n < count; ++n) {
    int16_t head = 0;
    // These two bytes are either the absolute marker or already the x delta.
    if (!r.I16(head)) break;
    if (head == kAbsolute) {
      bool ok = true;
      for (int32_t& v : at) ok = ok && r.I32(v);
      if (!ok) break;
    } else {
      int16_t dy = 0, dz = 0;
      if (n == 0 || !r.I16(dy) || !r.I16(dz)) {
        if (n == 0) error = "the pose track does not start with a whole position";
        break;
      }
      at[0] += head;
      at[1] += dy;
      at[2] += dz;
    }
    int16_t c[4];
    bool ok = true;
    for (int16_t& v : c) ok = ok && r.I16(v);
    if (!ok) break;
    const kv::Quat q(static_cast<float>(c[0]) / kRotationScale, static_cast<float>(c[1]) / kRotationScale,
                     static_cast<float>(c[2]) / kRotationScale, static_cast<float>(c[3]) / kRotationScale);
    const float len = glm::length(q);
    // Encoded rotations have a length near 1. Four zero parts would give 0 and a division by zero
    // below; dividing by the length also removes the rounding of the 16-bit parts.
    if (!(len > 0.5f)) {
      error = "step " + std::to_string(n) + " of the pose track holds no rotation";
      poses.clear();
      return false;
    }
    poses.push_back({kv::Vec3(static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])) / kMillimetres,
                     q / len});
  }
  if (poses.size() != count) {
    // A loop exit that set its own message keeps it; the others get this one, so error must be
    // empty on entry.
    if (error.empty()) error = "the pose track is cut short at step " + std::to_string(poses.size());
    poses.clear();
    return false;
  }
  if (!r.rest.empty()) {
    error = "the pose track has " + std::to_string(r.rest.size()) + " bytes after its last step";
    poses.clear();
    return false;
  }
  return true;
}

namespace {
constexpr uint32_t kSectionLayout = 1;
constexpr uint32_t kOverOverlay = 1;  // flag: opened over the race overlay
}  // namespace

// The field order is repeated in DecodeGhostSection and both must change together. The track goes
// last because no length is stored for it: it takes whatever follows the six 4-byte fields.
std::string EncodeGhostSection(const GhostRun& run) {
  std::string out;
  PutU32(out, kSectionLayout);
  PutU32(out, static_cast<uint32_t>(run.level));
  PutU32(out, static_cast<uint32_t>(run.laps));
  PutU32(out, static_cast<uint32_t>(run.raceTime));
  PutU32(out, std::bit_cast<uint32_t>(run.lapLength));
  PutU32(out, run.overOverlay ? kOverOverlay : 0);
  out += EncodePoseTrack(run.poses);
  return out;
}

bool DecodeGhostSection(std::string_view bytes, GhostRun& run, std::string& error) {
  run = {};
  Reader r{bytes};
  uint32_t layout = 0, lap = 0, flags = 0;
  if (!r.U32(layout) || !r.I32(run.level) || !r.I32(run.laps) || !r.I32(run.raceTime) || !r.U32(lap) || !r.U32(flags)) {
    error = "its ghost section is cut short";
    run = {};
    return false;
  }
  // Judged before the other fields, whose meaning depends on the layout.
  if (layout != kSectionLayout) {
    error = "its ghost section has layout " + std::to_string(layout) + ", this game reads layout " +
            std::to_string(kSectionLayout);
    run = {};
    return false;
  }
  run.lapLength = std::bit_cast<float>(lap);
  run.overOverlay = (flags & kOverOverlay) != 0;
  // Arbitrary bits can form a NaN or an infinity, hence the isfinite test. Unknown flag bits are
  // refused too: flags of 1 pass, 2 or 3 do not.
  if (run.level < 1 || run.laps < 1 || run.raceTime < 1 || !std::isfinite(run.lapLength) || run.lapLength < 0 ||
      (flags & ~kOverOverlay) != 0) {
    error = "its level, laps, race time, route length or flags are out of range";
    run = {};
    return false;
  }
  std::vector<GhostPose> poses;
  if (!DecodePoseTrack(r.rest, poses, error)) {
    run = {};
    return false;
  }
  run.poses = std::move(poses);
  return true;
}

std::string EncodeGhostFile(const GhostRun& run) {
  std::string out(kMagic);
  PutU32(out, kFormat);
  PutU32(out, static_cast<uint32_t>(run.level));
  PutU32(out, static_cast<uint32_t>(run.laps));
  PutU32(out, static_cast<uint32_t>(run.raceTime));
  PutU32(out, std::bit_cast<uint32_t>(run.lapLength));
  const std::string track = EncodePoseTrack(run.poses);
  PutU32(out, static_cast<uint32_t>(track.size()));
  out += track;
  // The sum is computed before PutU32 appends it, so it covers everything but its own four bytes.
  PutU32(out, Fnv1a(out));
  return out;
}

bool DecodeGhostFile(std::string_view bytes, const std::string& file, GhostRun& run, std::string& error) {
  run = {};
  auto fail = [&](const std::string& why) {
    error = "ghost: " + file + ": " + why;
    run = {};
    return false;
  };
  if (bytes.substr(0, kMagic.size()) != kMagic) return fail("not a ghost file");
  // Six 4-byte header fields and the 4-byte checksum make 28. With that length assured, the header
  // reads below can't fail and their results go untested.
  if (bytes.size() < kMagic.size() + 28) return fail("cut short");
  uint32_t sum = 0;
  Reader tail{bytes.substr(bytes.size() - 4)};
  tail.U32(sum);
  Reader r{bytes.substr(kMagic.size(), bytes.size() - kMagic.size() - 4)};
  uint32_t format = 0, trackSize = 0;
  r.U32(format);
  // Checked ahead of the checksum, so a file of another format is reported as that and not as
  // damaged.
  if (format != kFormat)
    return fail("format " + std::to_string(format) + ", this game reads format " + std::to_string(kFormat));
  if (Fnv1a(bytes.substr(0, bytes.size() - 4)) != sum) return fail("damaged (its checksum does not match)");
  r.I32(run.level);
  r.I32(run.laps);
  r.I32(run.raceTime);
  uint32_t lap = 0;
  r.U32(lap);
  run.lapLength = std::bit_cast<float>(lap);
  r.U32(trackSize);
  if (run.level < 1 || run.laps < 1 || run.raceTime < 1 || !std::isfinite(run.lapLength) || run.lapLength < 0)
    return fail("its level, laps, race time or route length is out of range");
  if (trackSize != r.rest.size()) return fail("its pose track's size does not match the file");
  std::string why;
  std::vector<GhostPose> poses;
  if (!DecodePoseTrack(r.rest, poses, why)) return fail(why);
  run.poses = std::move(poses);
  return true;
}

}  // namespace kelvane
