// The two handles through which the promotion entry points reach the
// promotion display: the persistent promotion canvas (its anchor places and
// its show and hide) and the last promotion slot of a menu (its hide). Both
// are null while no promotion display exists in this run; the display's
// components derive from these and set `instance` while they live.
#pragma once

namespace kv {
class Transform;
}

namespace kelvane {

class AppPromoCanvas {
 public:
  virtual ~AppPromoCanvas() = default;
  static inline AppPromoCanvas* instance = nullptr;  // the one live canvas, or null

  // Anchor places of the main, pause, won, lost and crash screens.
  virtual kv::Transform* getMainScreenAdTransform() = 0;
  virtual kv::Transform* getPauseScreenAdTransform() = 0;
  virtual kv::Transform* getWinScreenAdTransform() = 0;
  virtual kv::Transform* getLostScreenAdTransform() = 0;
  virtual kv::Transform* getCrashScreenAdTransform() = 0;
  // Shows the next promotion at `adTransform`; hides every promotion.
  virtual void ShowAd(kv::Transform* adTransform) = 0;
  virtual void HideAd() = 0;

  static void ShowAdStatic(kv::Transform* adTransform) {
    if (instance) instance->ShowAd(adTransform);
  }
  static void HideAdStatic() {
    if (instance) instance->HideAd();
  }
};

class AppPromoTransform {
 public:
  virtual ~AppPromoTransform() = default;
  static inline AppPromoTransform* instance = nullptr;  // the last created slot, or null

  virtual void HideAd() = 0;

  static void HideAdStatic() {
    if (instance) instance->HideAd();
  }
};

}  // namespace kelvane
