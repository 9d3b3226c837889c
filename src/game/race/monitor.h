// The race monitor: the one screen manager. It owns the overlay above every
// scene (loading screen, alerts, race HUD, pause menu, result panels, the
// wrong-way text and the doors) and turns the status codes into what is
// shown, every frame. It lives across scene loads; a second copy destroys
// itself at creation.
#pragma once

#include "game/state/monitor_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {
class Text;
class RawImage;
class Transform;
}  // namespace kv

namespace kelvane {

class Monitor : public kv::Component, public MonitorState {
  KV_COMPONENT(Monitor)
 public:
  kv::Transform* loadingBg = nullptr;
  kv::Text* loadingText = nullptr;
  kv::Transform* blackBg = nullptr;
  kv::Transform* responseAlert = nullptr;
  kv::Transform* responseAlert222 = nullptr;
  kv::Transform* gameplayInterface = nullptr;
  kv::Transform* pauseMenu = nullptr;
  kv::Transform* gameWinMenu = nullptr;
  kv::Transform* gameLooseMenu = nullptr;
  kv::Text* wrongWay = nullptr;
  kv::Text* saveNotice = nullptr;  // "progress is not being saved": shown while the store cannot save
  bool isFrameHorizontal = true;          // doors slide sideways (else up and down)
  kv::Transform* leftFrame = nullptr;
  kv::Transform* rightFrame = nullptr;
  kv::TemplateRef confettiCentre;         // spawned at the centre point
  kv::TemplateRef confettiSides;          // spawned at the left and right points
  kv::Vec3 alertNewScale{1, 1, 1};        // the first alert's scale in the scene (captured at start-up)
  kv::Text* textLevelNum = nullptr;
  kv::RawImage* jumpButton = nullptr;
  kv::Text* textLevelName = nullptr;
  kv::Text* textDisTime = nullptr;
  kv::Text* textDisKnockOut = nullptr;
  kv::Text* textDisPosition = nullptr;

  static void Reflect(kv::Fields<Monitor>& f);
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void openDoor();
  void closeDoor();
  void afterClose() {}
  void activateLoading();
  void playParticleEffect(int left_rifgt_particle);

  int afterCloseCalls = 0;  // how often the closing slide has ended (for tests)

 private:
  void PopUp(kv::Transform* alert, bool completeWhenPaused);
  void ReportComplete();
  bool completeReported_ = false;
  bool doorsOpen_ = false;  // the last door slide was the opening one  // the Complete event of the current race result went out
};

// Marks a confetti spawn point; copies its pose into the monitor's statics at start-up.
class ParticleSpawnPoint : public kv::Component {
  KV_COMPONENT(ParticleSpawnPoint)
 public:
  void Start() override;
};

}  // namespace kelvane
