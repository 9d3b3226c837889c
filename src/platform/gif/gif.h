// Animated pictures: decoding a GIF (or a still PNG) from bytes with
// SDL_image, and the player that shows one on a raw image.
//
// Decoding runs on a worker thread that touches nothing but the bytes it
// was given; the frames come back to the game thread, which uploads each
// one as a texture when it is first shown. Pictures come from outside, so a
// file is refused before decoding when it is not a well-formed GIF or PNG,
// or when its frames would take too much memory.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/render_types.h"

namespace kv {
class RawImage;

namespace gif {

struct Animation {
  std::vector<render::Image> frames;
  std::vector<double> delays;  // seconds each frame shows
};

constexpr size_t kMaxPixels = 24u << 20;  // width x height x frames, at most

// Reads the size and frame count from the file's own structure; false for
// anything that is not a well-formed GIF or PNG.
bool Probe(const std::string& bytes, int* width, int* height, int* frames);
// Decodes every frame; nothing for a broken or oversized picture.
std::optional<Animation> Decode(const std::string& bytes);

}  // namespace gif

// Plays an animated picture on the RawImage of its object, frames timed on
// real time so it moves behind a paused game. `fileName` is fetched over
// http(s) by Init (or the bytes are handed in with InitFromBytes); once
// decoded it is ready: `ready` is raised and texture() gives the frame.
class GifPlayer : public Component {
  KV_COMPONENT(GifPlayer)
 public:
  std::string fileName;  // http or https address of the picture
  bool autoPlay = true;  // starts animating once ready

  static void Reflect(Fields<GifPlayer>& f);
  void Init();
  void InitFromBytes(std::string bytes);
  void Update() override;
  void OnDestroy() override;

  bool ready() const { return animation_ != nullptr; }
  bool failed() const { return failed_; }
  // The decoded frame now on show; empty until ready.
  render::TextureId texture() const { return shown_; }
  int frameCount() const { return animation_ ? static_cast<int>(animation_->frames.size()) : 0; }
  int frameIndex() const { return static_cast<int>(frame_); }
  // Called once, when the animation is ready.
  std::vector<std::function<void()>> ready_;
  void OnReady(std::function<void()> f) { ready_.push_back(std::move(f)); }

 private:
  struct Job;
  void Show(size_t frame);
  void Release();
  std::shared_ptr<Job> job_;
  std::unique_ptr<gif::Animation> animation_;
  std::vector<render::TextureId> textures_;
  render::TextureId shown_;
  size_t frame_ = 0;
  double frameStart_ = 0;
  bool failed_ = false;
  uint64_t request_ = 0;
};

}  // namespace kv
