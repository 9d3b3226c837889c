// A plain mutation driver for the fuzz targets, for compilers without
// libFuzzer: it runs every seed of the corpus, then mutated copies of them
// (bit flips, interesting numbers, JSON tokens, cut, duplicated and spliced
// ranges) until the inputs or the seconds run out. An input that crashes
// the target or runs too long is written to the crash folder before the
// process dies, so it can be replayed with the target alone:
//
//   fuzz_scene [--runs N] [--seconds S] [--seed N] [--crash-dir DIR] [--timeout S] CORPUS...
//
// A CORPUS is a folder of seed files or one file. With no --runs and no
// --seconds only the seeds run. Prints a status line every 10 s and a last
// line "done: N inputs in S s (R inputs/s)".
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The input under test, for the crash handler.
const Bytes* gCurrent = nullptr;
char gCrashPath[4096] = "crash-input";

void WriteCurrent(const char* why) {
  if (!gCurrent) return;
  const int fd = ::open(gCrashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    size_t done = 0;
    while (done < gCurrent->size()) {
      const ssize_t n = ::write(fd, gCurrent->data() + done, gCurrent->size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  const char* lead = "fuzz: ";
  ::write(2, lead, std::strlen(lead));
  ::write(2, why, std::strlen(why));
  const char* mid = "; the input is in ";
  ::write(2, mid, std::strlen(mid));
  ::write(2, gCrashPath, std::strlen(gCrashPath));
  ::write(2, "\n", 1);
}

void OnCrash(int sig) {
  WriteCurrent(sig == SIGALRM ? "an input ran past the time limit" : strsignal(sig));
  signal(sig, SIG_DFL);
  if (sig == SIGALRM) _exit(70);
  raise(sig);
}

Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

const char* const kTokens[] = {
    "{",     "}",         "[",          "]",        "\"",         ",",        ":",          "null",
    "true",  "false",     "0",          "-1",       "1e999",      "-1e999",   "1e-400",     "4294967296",
    "2147483648", "-2147483649", "9223372036854775808", "18446744073709551616", "NaN", "0.5", "1e10",
    "\"name\"", "\"children\"", "\"components\"", "\"fields\"", "\"template\"", "\"points\"", "\"clips\"",
    "\"parts\"", "\"length\"", "\"x\"", "\"z\"", "\\u0000", "\\ud800", "\n", " ", "kelvane-replay 1\n", "KVREPLAY", "HEAD", "STEP", "END ",
    "-0", "1 1\n", "inf", "nan",
};

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  Bytes Mutate(const Bytes& base, const std::vector<Bytes>& pool) {
    Bytes b = base;
    const int rounds = 1 + static_cast<int>(Pick(6));
    for (int i = 0; i < rounds; ++i) Once(b, pool);
    if (b.size() > kMaxInput) b.resize(kMaxInput);
    return b;
  }

 private:
  static constexpr size_t kMaxInput = 1 << 20;

  size_t Pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  void Insert(Bytes& b, size_t at, const uint8_t* p, size_t n) { b.insert(b.begin() + static_cast<long>(at), p, p + n); }

  void Once(Bytes& b, const std::vector<Bytes>& pool) {
    const size_t at = Pick(b.size() + 1);
    switch (Pick(9)) {
      case 0:  // flip a bit
        if (!b.empty()) b[Pick(b.size())] ^= static_cast<uint8_t>(1u << Pick(8));
        break;
      case 1:  // a random byte
        if (!b.empty()) b[Pick(b.size())] = static_cast<uint8_t>(Pick(256));
        break;
      case 2: {  // insert a token
        const char* t = kTokens[Pick(std::size(kTokens))];
        Insert(b, at, reinterpret_cast<const uint8_t*>(t), std::strlen(t));
        break;
      }
      case 3: {  // replace a run of digits with a token
        size_t i = at;
        while (i < b.size() && !(b[i] >= '0' && b[i] <= '9')) ++i;
        size_t j = i;
        while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == '.' || b[j] == 'e' || b[j] == '-')) ++j;
        if (i >= b.size()) break;
        b.erase(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(j));
        const char* t = kTokens[9 + Pick(14)];
        Insert(b, i, reinterpret_cast<const uint8_t*>(t), std::strlen(t));
        break;
      }
      case 4: {  // cut a range
        if (b.empty()) break;
        const size_t n = 1 + Pick(std::min<size_t>(b.size() - std::min(at, b.size() - 1), 64));
        const size_t from = std::min(at, b.size() - 1);
        b.erase(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(std::min(b.size(), from + n)));
        break;
      }
      case 5: {  // duplicate a range (grows nesting and lists)
        if (b.empty()) break;
        const size_t from = Pick(b.size());
        const size_t n = 1 + Pick(std::min<size_t>(b.size() - from, 256));
        const Bytes piece(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
        const size_t times = 1 + Pick(Pick(2) ? 2 : 64);
        for (size_t k = 0; k < times && b.size() < kMaxInput; ++k) Insert(b, std::min(at, b.size()), piece.data(), n);
        break;
      }
      case 6: {  // splice in a piece of another seed
        const Bytes& other = pool[Pick(pool.size())];
        if (other.empty()) break;
        const size_t from = Pick(other.size());
        const size_t n = 1 + Pick(std::min<size_t>(other.size() - from, 512));
        Insert(b, at, other.data() + from, n);
        break;
      }
      case 7:  // truncate
        b.resize(at);
        break;
      default: {  // swap two bytes
        if (b.size() < 2) break;
        std::swap(b[Pick(b.size())], b[Pick(b.size())]);
        break;
      }
    }
  }

  std::mt19937 rng_;
};

int Usage() {
  std::fprintf(stderr,
               "usage: %s [--runs N] [--seconds S] [--seed N] [--crash-dir DIR] [--timeout S] CORPUS...\n",
               program_invocation_short_name);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long long runs = -1;
  double seconds = -1;
  uint32_t seed = 1;
  unsigned timeout = 10;
  std::string crashDir = ".";
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--runs" && (v = next())) runs = std::atoll(v);
    else if (a == "--seconds" && (v = next())) seconds = std::atof(v);
    else if (a == "--seed" && (v = next())) seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
    else if (a == "--crash-dir" && (v = next())) crashDir = v;
    else if (a == "--timeout" && (v = next())) timeout = static_cast<unsigned>(std::atoi(v));
    else if (!a.empty() && a[0] != '-') corpus.push_back(a);
    else return Usage();
  }
  if (corpus.empty()) return Usage();

  std::vector<Bytes> pool;
  for (const std::string& c : corpus) {
    std::error_code ec;
    if (fs::is_directory(c, ec)) {
      for (const auto& e : fs::directory_iterator(c))
        if (e.is_regular_file()) pool.push_back(ReadFile(e.path()));
    } else if (fs::is_regular_file(c, ec)) {
      pool.push_back(ReadFile(c));
    }
  }
  if (pool.empty()) {
    std::fprintf(stderr, "fuzz: no seed files in the corpus\n");
    return 2;
  }
  std::snprintf(gCrashPath, sizeof gCrashPath, "%s/crash-%s-%u", crashDir.c_str(), program_invocation_short_name,
                seed);
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL, SIGALRM}) signal(sig, OnCrash);

  using Clock = std::chrono::steady_clock;
  const auto began = Clock::now();
  auto lastReport = began;
  long long done = 0;
  auto run = [&](const Bytes& input) {
    gCurrent = &input;
    alarm(timeout);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    alarm(0);
    gCurrent = nullptr;
    ++done;
  };
  for (const Bytes& s : pool) run(s);

  Mutator mutator(seed);
  std::mt19937 pick(seed ^ 0x9e3779b9u);
  for (;;) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    const bool moreRuns = runs >= 0 && done < runs;
    const bool moreTime = seconds >= 0 && elapsed < seconds;
    if (!moreRuns && !moreTime) break;
    if (runs >= 0 && done >= runs) break;
    run(mutator.Mutate(pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(pick)], pool));
    const auto now = Clock::now();
    if (now - lastReport >= std::chrono::seconds(10)) {
      lastReport = now;
      std::fprintf(stderr, "fuzz: %lld inputs in %.0f s (%.0f inputs/s)\n", done, elapsed, done / std::max(elapsed, 1e-9));
    }
  }
  const double total = std::chrono::duration<double>(Clock::now() - began).count();
  std::printf("done: %lld inputs in %.1f s (%.0f inputs/s), no crash\n", done, total, done / std::max(total, 1e-9));
  return 0;
}
