/*
 * Throws one burst of particles at Awake, ages it in Update and draws it as flat quads in screen
 * pixels. The simulation stays around the origin in emitter units; Draw adds the object's position
 * and pixelsPerUnit.
 */
#include "platform/ui/ui_particles.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/render/renderer.h"

namespace kv {

void UiParticles::Reflect(Fields<UiParticles>& f) {
  f.Add("preset", &UiParticles::preset)
      .Add("burst", &UiParticles::burst).Range(0, 10000)
      .Add("pixelsPerUnit", &UiParticles::pixelsPerUnit)
      .Add("destroyWhenDone", &UiParticles::destroyWhenDone);
}

void UiParticles::Awake() {
  render::EmitterSettings s = ParticlePreset(preset);
  s.rate = 0;
  s.worldSpace = false;  // particles live in the burst's own plane around the origin
  // The same object id gives the same seed, and the set lowest bit keeps it from being zero.
  s.seed = static_cast<uint32_t>(gameObject().id() * 2654435761u) | 1u;
  emitter_ = std::make_unique<render::ParticleEmitter>(s);
  // The emitter throws along its forward; on screen that is the object's up.
  const Quat up = glm::angleAxis(glm::radians(-90.0f), math::kRight);
  // The rotation is read only here, so turning the object later does not redirect the burst, while
  // moving it does carry the particles along.
  emitter_->SetPose(Vec3(0), transform().rotation() * up);
  emitter_->SetEmitting(false);
  emitter_->Burst(burst);
}

void UiParticles::Update() {
  if (!emitter_) return;
  emitter_->Update(static_cast<float>(time().deltaTime));
  if (destroyWhenDone && emitter_->AliveCount() == 0) world().Destroy(&gameObject());
}

void UiParticles::Draw(render::Renderer& r) const {
  if (!emitter_) return;
  const Vec3 origin = transform().position();
  for (const render::Particle& p : emitter_->Particles()) {
    const float size = emitter_->SizeOf(p) * pixelsPerUnit;
    render::UiQuad q;
    // Quads are half as high as wide and centred on the particle: size 11 gives 11 x 5.5.
    q.rect = render::Rect{origin.x + p.position.x * pixelsPerUnit - size * 0.5f,
                          origin.y + p.position.y * pixelsPerUnit - size * 0.25f, size, size * 0.5f};
    q.tint = emitter_->ColorOf(p);
    q.rotation = p.rotation;
    r.DrawQuad(q);
  }
}

KV_REGISTER_COMPONENT(UiParticles)

}  // namespace kv
