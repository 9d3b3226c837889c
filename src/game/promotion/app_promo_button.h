// One promotion frame's client of the promotion service: at start it
// registers the device, asks whether promotion is on, fetches the category
// and the list of apps, picks one, fetches its picture and orientation, and
// raises `adReadyEvent` when the promotion can be shown. A tap reports the
// click and opens the promoted app's store page. Every request runs as a
// routine that waits for its answer without holding the frame; a failed or
// unusable answer ends its chain quietly.
#pragma once

#include <string>
#include <vector>

#include "game/state/services_state.h"
#include "game/services/jc_bridge.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class GameObject;
class GifPlayer;
class RawImage;
}  // namespace kv

namespace kelvane {

class AppPromoButton : public kv::Component, public AppPromoButtonState {
  KV_COMPONENT(AppPromoButton)
 public:
  int32_t adNumber = 0;  // the frame that holds this button: 0, 1 or 2
  kv::RawImage* RimagePortrait = nullptr;
  kv::RawImage* RimageLandScape = nullptr;
  kv::RawImage* RimagePortraitBackground = nullptr;
  kv::RawImage* RimageLandScapeBackground = nullptr;
  kv::GameObject* portraitButton = nullptr;
  kv::GameObject* LandScapeButton = nullptr;

  std::string BaseUrl;        // the service's base address for the platform
  std::string BaseUrlForApp;  // the store page for the platform
  std::string defaultAppID;   // this game's own store id for the platform
  std::string AppID;          // the own app id, encoded
  std::string DeviceID;
  std::string DeviceID_withouchSpecialChars;
  std::string ClickedAppID;   // the promoted app, encoded
  std::string resultString;   // the store link a tap opens
  std::string imageURL;
  int32_t PromoAppDetailsIndex1 = 0;
  bool isPortrait = false;
  bool isAdEnabled = false;
  bool didOpenURL = false;  // tap lock until the click report completes
  std::string savedURLPlayerPref = "PromoSavedStoreLink";

  // The store key of the random per-install device id.
  static constexpr const char* kDeviceIdKey = "PromoDeviceID";

  static void Reflect(kv::Fields<AppPromoButton>& f);
  void Start() override;

  void GetTexture(const std::string& URL, int PromoAppDetailsIndex);
  void IncreaseImpressionCount();
  void OpenURL();
  void deletePrefs();
  // Shows the picture and background of the promotion's layout, hides the other pair.
  void ShowPictures();
  // The GIF players of the two pictures (on their objects).
  kv::GifPlayer* portraitPlayer() const;
  kv::GifPlayer* landscapePlayer() const;
  // The chain has stopped (a refusal or a failed request) before the picture.
  bool chainEnded() const { return chainEnded_; }

 private:
  kv::Routine RegisterDeviceID_AppID();
  kv::Routine GetIsAdEnabled();
  kv::Routine GetCategoryIDFromAppID();
  kv::Routine GetAllAppIDsFromDeviceID(std::string category);
  kv::Routine GetImageURL();
  kv::Routine GetOrientation();
  kv::Routine FetchPicture(std::string url, int index);
  kv::Routine Report(std::string url, bool releasesTapLock);
  void ApplyOrientation();
  void GifReady();
  void SizeTo(kv::Component* c, float w, float h);
  std::string Request(const char* path, std::vector<std::pair<std::string, std::string>> query) const;
  std::string ObtainDeviceId();
  double Timeout() const;  // seconds, from the settings
  float W() const;
  float H() const;
  bool chainEnded_ = false;
  bool readyRaised_ = false;
  uint64_t pictureRequest_ = 0;
};

// A tap target of a promotion: a release over its rectangle of a press that
// began there opens the promotion of the button above it.
class PromoTapTarget : public kv::Component {
  KV_COMPONENT(PromoTapTarget)
 public:
  void Update() override;
  int taps = 0;  // taps seen (tests)

 private:
  bool pressedHere_ = false;
};

}  // namespace kelvane
