// A particle burst drawn over the screen (confetti on a win): the emitter's
// units become pixels around the object's position, which is in screen
// pixels (a UI object, or any object placed in pixels).
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/particles.h"

namespace kv {

namespace render {
class Renderer;
}

class UiParticles : public Component {
  KV_COMPONENT(UiParticles)
 public:
  std::string preset = "confetti";  // a ParticleEffect preset name
  int32_t burst = 120;              // particles thrown when it starts
  float pixelsPerUnit = 55.0f;      // pixels per emitter unit (sizes, speeds and gravity scale with it)
  bool destroyWhenDone = true;      // destroy the object once every particle died

  static void Reflect(Fields<UiParticles>& f);
  void Awake() override;
  void Update() override;
  void Draw(render::Renderer& r) const;
  int alive() const { return emitter_ ? emitter_->AliveCount() : 0; }

 private:
  std::unique_ptr<render::ParticleEmitter> emitter_;
};

}  // namespace kv
