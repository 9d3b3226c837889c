// The promotion display: the persistent promotion canvas with its three
// frames and its anchor places (main, pause, won, lost and crash screens),
// the promotion slot of a menu that rotates the promotions at its own place,
// and the frame marker. Nothing is destroyed to hide a promotion: hidden
// frames and buttons are parked far outside the view and laid out again
// when shown. The canvas waits in real time, so promotions change behind a
// paused race; the slot waits in game time.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/state/services_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {
class Transform;
}

namespace kelvane {

class AppPromoButton;

// Marks a promotion frame; its promotion button is among its children.
class AppPromoFrame : public kv::Component {
  KV_COMPONENT(AppPromoFrame)
 public:
  AppPromoButton* button() const;
  // Its button's GIF player (portrait or landscape) holds a decoded picture.
  bool ready() const;
};

class AppPromoCanvas : public kv::Component, public AppPromoCanvasState {
  KV_COMPONENT(AppPromoCanvas)
 public:
  kv::Transform* gameMainTransform = nullptr;
  kv::Transform* gamePauseTransform = nullptr;
  kv::Transform* gameWonTransform = nullptr;
  kv::Transform* gameLostTransform = nullptr;
  kv::Transform* gameCrashTransform = nullptr;
  std::vector<AppPromoFrame*> appPromoFrames;  // three
  float frameWidth = 220;   // pixels, a promotion's size at the anchors
  float frameHeight = 150;  // pixels
  bool isAdShowing = false;

  static void Reflect(kv::Fields<AppPromoCanvas>& f);
  void Awake() override;
  void OnDestroy() override;

  virtual kv::Transform* getMainScreenAdTransform() { return gameMainTransform; }
  virtual kv::Transform* getPauseScreenAdTransform() { return gamePauseTransform; }
  virtual kv::Transform* getWinScreenAdTransform() { return gameWonTransform; }
  virtual kv::Transform* getLostScreenAdTransform() { return gameLostTransform; }
  virtual kv::Transform* getCrashScreenAdTransform() { return gameCrashTransform; }
  // Shows the next promotion at `adTransform`; hides every promotion.
  virtual void ShowAd(kv::Transform* adTransform);
  virtual void HideAd();

  static void ShowAdStatic(kv::Transform* adTransform) {
    if (instance) instance->ShowAd(adTransform);
  }
  static void HideAdStatic() {
    if (instance) instance->HideAd();
  }
  bool live() const { return isActiveAndEnabled(); }

  // Lays frame `i` out at the world position `at`, `size` pixels.
  static void LayOut(int i, const kv::Vec3& at, kv::Vec2 size);
  static void ParkButtons(bool world);
  static void ActivatePictures(int i);

 private:
  kv::Routine changeAD(int index, double delay, kv::Transform* adTransform);
};

class AppPromoTransform : public kv::Component, public AppPromoTransformState {
  KV_COMPONENT(AppPromoTransform)
 public:
  kv::TemplateRef canvasTemplate;      // the promotion canvas
  bool isAndroid = true;               // the Android service and store
  std::string AppID;                   // this game's store id ("" = the build's own)
  int32_t changeAdAfterSeconds = 6;    // seconds a promotion stays
  int32_t delayBetweenAdSeconds = 0;   // seconds between promotions (not used by the rotation)
  bool DeletePrefs = false;            // debug: clear the whole store when a button starts
  bool showingAds = false;

  static void Reflect(kv::Fields<AppPromoTransform>& f);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

  void adReady(int index);
  virtual void HideAd();
  void showAd() { isAdActive = true; }

  static void HideAdStatic() {
    if (instance) instance->HideAd();
  }

 private:
  kv::Routine setFrame();
  kv::Routine changeAD(int index, double delay);
  int readyListener_ = 0;
};

// Makes the promotion canvas from its template when none exists yet, so
// that a race started on its own shows promotions too.
class AppPromoCanvasLoader : public kv::Component {
  KV_COMPONENT(AppPromoCanvasLoader)
 public:
  kv::TemplateRef canvasTemplate;
  static void Reflect(kv::Fields<AppPromoCanvasLoader>& f);
  void Start() override;
};

}  // namespace kelvane
