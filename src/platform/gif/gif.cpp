/*
 * Checks a GIF or PNG held in memory by walking its structure, decodes it with SDL_image into RGBA
 * frames, and plays them on a RawImage. Init fetches the bytes and passes them to InitFromBytes,
 * which starts a detached thread that fills a shared Job. Update polls that Job under its mutex;
 * on success it shows frame 0 and runs the ready callbacks, and later calls advance the frames.
 * The thread holds just the Job and the bytes, so the player may drop job_ at any time.
 */
#include "platform/gif/gif.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/net/http.h"
#include "platform/ui/widgets.h"

namespace kv {
namespace gif {
namespace {

// Low byte first: 0x40 0x01 gives 0x0140 = 320. The uint8_t casts stop a signed char from
// sign-extending. The caller must have checked that i + 1 is in range.
uint16_t Le16(const std::string& b, size_t i) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[i]) | (static_cast<uint8_t>(b[i + 1]) << 8));
}
uint32_t Be32(const std::string& b, size_t i) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << 24) | (static_cast<uint8_t>(b[i + 1]) << 16) |
         (static_cast<uint8_t>(b[i + 2]) << 8) | static_cast<uint8_t>(b[i + 3]);
}

// Skips a chain of data sub-blocks at `i`; false when it runs off the end.
bool SkipSubBlocks(const std::string& b, size_t& i) {
  while (i < b.size()) {
    const uint8_t n = static_cast<uint8_t>(b[i++]);
    if (n == 0) return true;
    // May step past the end; the loop condition then fails and the chain counts as broken.
    i += n;
  }
  return false;
}

bool ProbeGif(const std::string& b, int* w, int* h, int* frames) {
  if (b.size() < 13 || (b.compare(0, 6, "GIF87a") != 0 && b.compare(0, 6, "GIF89a") != 0)) return false;
  *w = Le16(b, 6);
  *h = Le16(b, 8);
  const uint8_t flags = static_cast<uint8_t>(b[10]);
  size_t i = 13;
  // The low three bits k mean 2^(k+1) colours of three bytes: k = 7 gives 256 colours, 768 bytes.
  // A table that overruns the data ends the loop below and yields false.
  if (flags & 0x80) i += 3u * (1u << ((flags & 7) + 1));
  *frames = 0;
  while (i < b.size()) {
    const uint8_t block = static_cast<uint8_t>(b[i++]);
    if (block == 0x3B) return *frames > 0;  // trailer
    if (block == 0x21) {                    // extension: label, then sub-blocks
      if (++i > b.size() || !SkipSubBlocks(b, i)) return false;
    } else if (block == 0x2C) {  // image: descriptor, local table, code size, data
      // i is just past the 0x2C marker; the nine bytes are left, top, width, height (two each) and
      // flags.
      if (i + 9 > b.size()) return false;
      const int fw = Le16(b, i + 4), fh = Le16(b, i + 6);
      if (fw > *w || fh > *h || fw == 0 || fh == 0) return false;
      const uint8_t lf = static_cast<uint8_t>(b[i + 8]);
      i += 9;
      if (lf & 0x80) i += 3u * (1u << ((lf & 7) + 1));
      // The increment steps over the code size byte that precedes the data sub-blocks.
      if (++i > b.size() || !SkipSubBlocks(b, i)) return false;
      ++*frames;
    } else {
      return false;
    }
  }
  return false;  // no trailer: cut short
}

bool ProbePng(const std::string& b, int* w, int* h, int* frames) {
  static const char sig[] = "\x89PNG\r\n\x1a\n";
  // 33 bytes hold the 8-byte signature and the whole 25-byte IHDR chunk, so the reads at 16 and 20
  // stay in range.
  if (b.size() < 33 || b.compare(0, 8, std::string(sig, 8)) != 0 || b.compare(12, 4, "IHDR") != 0) return false;
  const uint32_t pw = Be32(b, 16), ph = Be32(b, 20);
  if (pw == 0 || ph == 0 || pw > 8192 || ph > 8192) return false;
  *w = static_cast<int>(pw);
  *h = static_cast<int>(ph);
  *frames = 1;
  return true;
}

render::Image FromSurface(SDL_Surface* s) {
  render::Image img;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
  if (!rgba) return img;
  img.width = rgba->w;
  img.height = rgba->h;
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  // Copied row by row because a surface's pitch can be wider than width * 4.
  for (int y = 0; y < img.height; ++y)
    std::memcpy(&img.rgba[static_cast<size_t>(y) * img.width * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(img.width) * 4);
  SDL_FreeSurface(rgba);
  return img;
}

}  // namespace

bool Probe(const std::string& bytes, int* width, int* height, int* frames) {
  int w = 0, h = 0, n = 0;
  // ProbeGif may write sizes before it fails, so both probes fill locals and the caller's outputs
  // change only on success.
  const bool ok = ProbeGif(bytes, &w, &h, &n) || ProbePng(bytes, &w, &h, &n);
  if (!ok || w <= 0 || h <= 0 || n <= 0) return false;
  *width = w;
  *height = h;
  *frames = n;
  return true;
}

std::optional<Animation> Decode(const std::string& bytes) {
  int w = 0, h = 0, n = 0;
  if (!Probe(bytes, &w, &h, &n)) return std::nullopt;
  // The cast makes the product size_t. The limit is 25,165,824 pixels: at 500 x 400, 125 frames
  // pass and 126 are refused.
  if (static_cast<size_t>(w) * h * n > kMaxPixels) return std::nullopt;
  // SDL reads straight from this memory without copying, so bytes must outlive rw. The 0 passed to
  // the loader leaves closing rw to this function.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return std::nullopt;
  Animation out;
  if (IMG_Animation* a = IMG_LoadAnimation_RW(rw, 0)) {
    for (int i = 0; i < a->count; ++i) {
      out.frames.push_back(FromSurface(a->frames[i]));
      const int ms = a->delays ? a->delays[i] : 0;
      out.delays.push_back(ms > 10 ? ms / 1000.0 : 0.1);  // browsers show "0" delays at 10 fps
    }
    IMG_FreeAnimation(a);
  }
  SDL_RWclose(rw);
  if (out.frames.empty()) return std::nullopt;
  for (const auto& f : out.frames)
    if (f.Empty()) return std::nullopt;
  return out;
}

}  // namespace gif

// ---- player ----

struct GifPlayer::Job {
  // Guards done and result, the two fields the worker writes and Update reads.
  std::mutex mutex;
  bool done = false;
  std::optional<gif::Animation> result;
};

void GifPlayer::Reflect(Fields<GifPlayer>& f) {
  f.Add("fileName", &GifPlayer::fileName).Add("autoPlay", &GifPlayer::autoPlay);
}

void GifPlayer::Init() {
  auto* http = world().service<net::Http>();
  if (!http || !net::IsWebUrl(fileName)) {
    Log("GifPlayer: cannot fetch \"" + fileName + "\"");
    failed_ = true;
    return;
  }
  net::HttpRequest r;
  r.url = fileName;
  r.timeout = 15;
  const uint64_t mine = ++request_;
  // Only job_ owns this Job, so the weak pointer expires when the player dies or job_ is replaced.
  // Its done stays false, which keeps Update waiting.
  std::weak_ptr<Job> alive = job_ = std::make_shared<Job>();  // a stand-in until the bytes come
  http->Send(std::move(r), [this, mine, alive](const net::HttpResponse& resp) {
    // expired() must be tested first: once the player is gone, reading request_ through this would
    // touch freed memory.
    if (alive.expired() || mine != request_) return;  // replaced or destroyed
    if (!resp.ok) {
      failed_ = true;
      job_.reset();
      return;
    }
    InitFromBytes(resp.body);
  });
}

void GifPlayer::InitFromBytes(std::string bytes) {
  Release();
  failed_ = false;
  auto job = std::make_shared<Job>();
  job_ = job;
  std::thread([job, bytes = std::move(bytes)] {
    // Decoded before taking the lock, so Update never waits for a whole decode.
    auto result = gif::Decode(bytes);
    std::lock_guard<std::mutex> lock(job->mutex);
    job->result = std::move(result);
    job->done = true;
  }).detach();
}

void GifPlayer::Update() {
  if (job_) {
    std::optional<gif::Animation> result;
    {
      std::lock_guard<std::mutex> lock(job_->mutex);
      if (!job_->done) return;
      result = std::move(job_->result);
    }
    // Done after the lock's scope ends, since this may destroy the mutex.
    job_.reset();
    if (!result) {
      failed_ = true;
      Log("GifPlayer: the picture could not be decoded");
      return;
    }
    animation_ = std::make_unique<gif::Animation>(std::move(*result));
    textures_.assign(animation_->frames.size(), render::TextureId{});
    frame_ = 0;
    frameStart_ = time().realtimeSinceStartup;
    Show(0);
    // Iterates over a copy, so a callback can call OnReady without invalidating the loop.
    auto callbacks = ready_;
    for (auto& f : callbacks) f();
    return;
  }
  if (!animation_ || !autoPlay || animation_->frames.size() < 2) return;
  const double now = time().realtimeSinceStartup;
  size_t next = frame_;
  double start = frameStart_;
  // Start moves by whole delays, so the remainder carries over: with 0.1 s frames and 0.25 s
  // elapsed, two frames pass and 0.05 s is kept. At most 64 frames pass per call.
  for (int guard = 0; guard < 64 && now - start >= animation_->delays[next]; ++guard) {
    start += animation_->delays[next];
    next = (next + 1) % animation_->frames.size();
  }
  if (now - start > 1.0) start = now;  // a long hitch: carry on from here
  frameStart_ = start;
  if (next != frame_) Show(next);
}

void GifPlayer::Show(size_t frame) {
  frame_ = frame;
  auto* g = world().service<Graphics>();
  // Each frame is uploaded once and its id kept for later loops. Without a Graphics service the id
  // stays empty and a later Show tries again.
  if (g && !textures_[frame]) {
    render::TextureSettings s;
    s.filter = render::TextureFilter::Linear;
    s.wrap = render::TextureWrap::Clamp;
    textures_[frame] = g->renderer().CreateTexture(animation_->frames[frame], s);
  }
  shown_ = textures_[frame];
  if (auto* raw = gameObject().GetComponent<RawImage>()) raw->textureId = textures_[frame];
}

// Textures are destroyed before their ids are cleared. Dropping job_ also discards a decode in
// progress: the thread finishes into a Job nobody reads.
void GifPlayer::Release() {
  if (auto* g = world().service<Graphics>())
    for (auto t : textures_)
      if (t) g->renderer().DestroyTexture(t);
  textures_.clear();
  animation_.reset();
  shown_ = {};
  job_.reset();
}

void GifPlayer::OnDestroy() { Release(); }

KV_REGISTER_COMPONENT(GifPlayer)

}  // namespace kv
