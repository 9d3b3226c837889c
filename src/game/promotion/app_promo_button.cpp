/*
 * Runs one button's exchange with the promotion service as a chain of coroutines, each starting
 * the next when its answer is usable. Start prepares ids, addresses and sizes; the app list's
 * answer then starts the picture and orientation requests side by side. The picture's bytes go to
 * the GIF players, whose readiness raises adReadyEvent, which the display slots listen to.
 * ClickedAppID, isPortrait and resultString carry results between routines, and chainEnded_
 * records a stop. Tap targets under the button in the hierarchy call OpenURL, which sends two
 * reports and opens the stored link.
 */
#include "game/promotion/app_promo_button.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "game/promotion/promo_protocol.h"
#include "game/services/app_promo_display.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/gif/gif.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/runtime/open_url.h"
#include "platform/services/settings.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace kelvane {
namespace {

constexpr size_t kTextCap = 64 * 1024;        // bytes of a text answer, at most
constexpr size_t kPictureCap = 2u << 20;      // bytes of a picture, at most
const kv::Vec3 kParked{3453, 3453, 3455};

// Wraps the client's callback in a Pending that routines can co_await. Without a client the
// Pending is set at once with an error, so callers follow one path in both cases. The callback
// captures `answer` by value because this function has returned by the time a later reply arrives.
kv::Pending<kv::net::HttpResponse> Fetch(kv::World& w, const std::string& url, size_t cap, double timeout) {
  kv::Pending<kv::net::HttpResponse> answer;
  auto* http = w.service<kv::net::Http>();
  if (!http) {
    kv::net::HttpResponse none;
    none.error = "no HTTP client";
    answer.Set(none);
    return answer;
  }
  kv::net::HttpRequest r;
  r.url = url;
  r.maxBodyBytes = cap;
  r.timeout = timeout;
  http->Send(std::move(r), [answer](const kv::net::HttpResponse& resp) mutable { answer.Set(resp); });
  return answer;
}

void SetActive(kv::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void SetActive(kv::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

}  // namespace

void AppPromoButton::Reflect(kv::Fields<AppPromoButton>& f) {
  f.Add("adNumber", &AppPromoButton::adNumber)
      .Add("RimagePortrait", &AppPromoButton::RimagePortrait)
      .Add("RimageLandScape", &AppPromoButton::RimageLandScape)
      .Add("RimagePortraitBackground", &AppPromoButton::RimagePortraitBackground)
      .Add("RimageLandScapeBackground", &AppPromoButton::RimageLandScapeBackground)
      .Add("portraitButton", &AppPromoButton::portraitButton)
      .Add("LandScapeButton", &AppPromoButton::LandScapeButton)
      .Add("savedURLPlayerPref", &AppPromoButton::savedURLPlayerPref);
}

kv::GifPlayer* AppPromoButton::portraitPlayer() const {
  return RimagePortrait ? RimagePortrait->gameObject().GetComponent<kv::GifPlayer>() : nullptr;
}
kv::GifPlayer* AppPromoButton::landscapePlayer() const {
  return RimageLandScape ? RimageLandScape->gameObject().GetComponent<kv::GifPlayer>() : nullptr;
}

// Width of the parent's rectangle, on which the sizes are based; 0 without a parent or its
// RectTransform.
float AppPromoButton::W() const {
  auto* p = transform().parent();
  auto* r = p ? p->gameObject().GetComponent<kv::RectTransform>() : nullptr;
  return r ? r->size().x : 0;
}
float AppPromoButton::H() const {
  auto* p = transform().parent();
  auto* r = p ? p->gameObject().GetComponent<kv::RectTransform>() : nullptr;
  return r ? r->size().y : 0;
}

void AppPromoButton::SizeTo(kv::Component* c, float w, float h) {
  if (!c) return;
  if (auto* r = c->gameObject().GetComponent<kv::RectTransform>()) r->SetSize({w, h});
}

std::string AppPromoButton::ObtainDeviceId() {
  // A random id of this install, kept in the store: never a hardware id.
  kv::Store& store = world().store();
  std::string id = store.GetString(kDeviceIdKey, "");
  // The length is tested as well because the loop alone would accept an empty string. Anything but
  // 32 lowercase hex digits is replaced by a new id, stored so that later starts return the same
  // one.
  bool good = id.size() == 32;
  for (char c : id) good = good && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  if (good) return id;
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  id.clear();
  for (int i = 0; i < 32; ++i) id += hex[rd() & 15];
  store.SetString(kDeviceIdKey, id);
  return id;
}

// Falls back to 10 seconds unless the whole setting parses as a positive number, then limits the
// result to 0.2 to 60. So "12s" gives 10, "0.05" gives 0.2 and "600" gives 60.
double AppPromoButton::Timeout() const {
  const kv::Settings* s = world().service<kv::Settings>();
  double t = 10;
  if (s) {
    const std::string v = s->Get("promotionTimeout");
    char* end = nullptr;
    const double parsed = std::strtod(v.c_str(), &end);
    if (end && *end == 0 && parsed > 0) t = parsed;
  }
  return std::clamp(t, 0.2, 60.0);
}

std::string AppPromoButton::Request(const char* path, std::vector<std::pair<std::string, std::string>> query) const {
  return promo::RequestUrl(BaseUrl, path, query);
}

void AppPromoButton::Start() {
  // Clearing comes before the id is read; done later it would erase the id and the registration
  // flag this start relies on.
  if (AppPromoTransform::DeletePrefsStatic) deletePrefs();
  DeviceID = ObtainDeviceId();
  DeviceID_withouchSpecialChars = promo::CleanDeviceId(DeviceID);
  const bool android = AppPromoTransform::isAppAndroid;
  const kv::Settings* settings = world().service<kv::Settings>();
  BaseUrl = settings ? settings->PromotionBaseUrl(android) : "";
  BaseUrlForApp = settings ? settings->Get(android ? "androidStorePage" : "iosStorePage") : "";
  defaultAppID = settings ? settings->Get(android ? "androidAppId" : "iosAppId") : "";
  const std::string own = AppPromoTransform::AppIDStatic.empty() ? defaultAppID : AppPromoTransform::AppIDStatic;
  AppID = promo::EncodeAppId(own);
  // The app id is part of the key, so another own app id registers separately.
  IsDeviceRegistered = "IsDeviceRegistered" + AppID;

  // The portrait picture and button take two thirds of the width, the landscape ones two thirds of
  // the height: a 300 by 150 parent gives 200 by 150 and 300 by 100.
  const float w = W(), h = H();
  SizeTo(RimagePortrait, w - w / 3, h);
  SizeTo(portraitButton ? portraitButton->GetComponent<kv::RectTransform>() : nullptr, w - w / 3, h);
  SizeTo(RimageLandScape, w, h - h / 3);
  SizeTo(RimageLandScapeBackground, w, h - h / 3);
  SizeTo(RimagePortraitBackground, w, h - h / 3);
  SizeTo(LandScapeButton ? LandScapeButton->GetComponent<kv::RectTransform>() : nullptr, w, h - h / 3);
  transform().SetPosition(kParked);

  if (BaseUrl.empty() || !kv::net::IsWebUrl(BaseUrl) || !promo::IsSafeAppId(AppID)) {
    chainEnded_ = true;  // no service in this build: nothing is asked
    return;
  }
  if (world().store().GetInt(IsDeviceRegistered, 0) != 0)
    StartCoroutine(GetIsAdEnabled());
  else
    StartCoroutine(RegisterDeviceID_AppID());
}

kv::Routine AppPromoButton::RegisterDeviceID_AppID() {
  const std::string url =
      Request("registerappiddeviceid", {{"AppID", AppID}, {"DeviceID", DeviceID_withouchSpecialChars}});
  const auto r = co_await Fetch(world(), url, kTextCap, Timeout());
  if (!r.ok) {
    chainEnded_ = true;
    co_return;
  }
  // Stored only after a good answer, so a failed registration is tried again at the next start.
  world().store().SetInt(IsDeviceRegistered, 1);
  StartCoroutine(GetIsAdEnabled());
}

kv::Routine AppPromoButton::GetIsAdEnabled() {
  const std::string url = Request("getisadenabledfromappid", {{"AppID", AppID}});
  const auto r = co_await Fetch(world(), url, kTextCap, Timeout());
  kv::Log(url);
  if (!r.ok) {
    chainEnded_ = true;
    co_return;
  }
  kv::Log(promo::WithoutQuotes(r.body.substr(0, 200)));
  isAdEnabled = promo::ReadEnabled(r.body);
  if (!isAdEnabled) {
    SetActive(portraitButton, false);
    SetActive(LandScapeButton, false);
    chainEnded_ = true;
    co_return;
  }
  StartCoroutine(GetCategoryIDFromAppID());
}

kv::Routine AppPromoButton::GetCategoryIDFromAppID() {
  const std::string url = Request("getcategoryidfromourappid", {{"AppID", AppID}});
  const auto r = co_await Fetch(world(), url, kTextCap, Timeout());
  const auto category = r.ok ? promo::ReadCategory(r.body) : std::nullopt;
  if (!category) {
    chainEnded_ = true;
    co_return;
  }
  kv::Log(*category);
  StartCoroutine(GetAllAppIDsFromDeviceID(*category));
}

// Takes the category by value, since the caller's string may be gone while this routine waits.
kv::Routine AppPromoButton::GetAllAppIDsFromDeviceID(std::string category) {
  const std::string url =
      Request("getallappidsfromdeviceid", {{"DeviceID", DeviceID_withouchSpecialChars}, {"CategoryID", category}});
  const auto r = co_await Fetch(world(), url, kTextCap, Timeout());
  kv::Store& store = world().store();
  if (!r.ok) {
    // No promoted app: a tap goes to the last link, or the game's own page.
    resultString = promo::FallbackLink(store.GetString(savedURLPlayerPref, ""), BaseUrlForApp, defaultAppID).value_or("");
    chainEnded_ = true;
    co_return;
  }
  // A list that is already filled is used as it stands, and the new answer is ignored.
  if (splittedAppIDsArray.empty()) {
    splittedAppIDsArray = promo::ReadAppList(r.body);
    for (const std::string& id : splittedAppIDsArray) kv::Log(id);
  }
  if (splittedAppIDsArray.empty()) {
    chainEnded_ = true;
    co_return;
  }
  const int i = promo::DrawIndex(splittedAppIDsArray.size(), world().RandomValue() * 0.999999);
  ClickedAppID = splittedAppIDsArray[static_cast<size_t>(i)];
  // The drawn entry leaves the list so that a later draw takes another; a single entry stays, so
  // the list does not run empty.
  if (splittedAppIDsArray.size() >= 2) splittedAppIDsArray.erase(splittedAppIDsArray.begin() + i);
  // These two may finish in either order, so each applies the layout itself.
  StartCoroutine(GetImageURL());
  StartCoroutine(GetOrientation());
  if (auto link = promo::StoreLink(BaseUrlForApp, ClickedAppID)) {
    resultString = *link;
    // Kept for a later start whose list request fails; that start falls back to this link.
    store.SetString(savedURLPlayerPref, resultString);
  }
}

kv::Routine AppPromoButton::GetImageURL() {
  if (ClickedAppID.empty() || ClickedAppID == "0") co_return;
  const std::string url = Request("getimagefromappid", {{"PromoAppID", ClickedAppID}});
  const auto r = co_await Fetch(world(), url, kTextCap, Timeout());
  const auto picture = r.ok ? promo::ReadPictureUrl(r.body) : std::nullopt;
  if (!picture) {
    chainEnded_ = true;
    co_return;
  }
  GetTexture(*picture, 0);
}

kv::Routine AppPromoButton::GetOrientation() {
  const std::string url = Request("getorientationfromappid", {{"PromoAppID", ClickedAppID}});
  const auto r = co_await Fetch(world(), url, kTextCap, Timeout());
  // A failed answer leaves isPortrait as it was, false at first, which means landscape.
  if (!r.ok) co_return;
  isPortrait = promo::ReadPortrait(r.body);
  SetActive(portraitButton, isPortrait);
  SetActive(LandScapeButton, !isPortrait);
  // Pictures are switched here only if one is already active; otherwise FetchPicture shows them
  // when the bytes arrive.
  if (RimagePortrait && RimageLandScape &&
      (RimagePortrait->gameObject().activeSelf() || RimageLandScape->gameObject().activeSelf()))
    ShowPictures();
}

// Also called by the canvas and the slot with the stored imageURL, to fetch again when a frame is
// not ready. An address that is not a web address is remembered but not fetched.
void AppPromoButton::GetTexture(const std::string& URL, int PromoAppDetailsIndex) {
  imageURL = URL;
  PromoAppDetailsIndex1 = PromoAppDetailsIndex;
  if (!kv::net::IsWebUrl(URL)) return;
  StartCoroutine(FetchPicture(URL, PromoAppDetailsIndex));
}

kv::Routine AppPromoButton::FetchPicture(std::string url, int) {
  // Each fetch takes a number. If request 2 starts while 1 is waiting, the counter is 2 when
  // answer 1 arrives, so the old answer is dropped without touching the layout or the players.
  const uint64_t mine = ++pictureRequest_;
  const auto r = co_await Fetch(world(), url, kPictureCap, 2 * Timeout());
  if (mine != pictureRequest_) co_return;
  if (!r.ok) {
    chainEnded_ = true;
    co_return;
  }
  ApplyOrientation();
  ShowPictures();
  const bool gif = promo::IsGifAddress(url);
  // A GIF plays on the picture of its layout; a still picture goes on both.
  kv::GifPlayer* mainPlayer = isPortrait ? portraitPlayer() : landscapePlayer();
  kv::GifPlayer* other = isPortrait ? landscapePlayer() : portraitPlayer();
  if (!mainPlayer) co_return;
  readyRaised_ = false;
  // Set before the bytes are handed over, so readiness reached inside InitFromBytes is not missed.
  // The number is checked again because a newer fetch may start while the picture is being
  // prepared.
  mainPlayer->OnReady([this, mine] {
    if (mine == pictureRequest_) GifReady();
  });
  mainPlayer->InitFromBytes(r.body);
  if (!gif && other) other->InitFromBytes(r.body);
}

void AppPromoButton::ApplyOrientation() {
  const float w = W(), h = H();
  SetActive(portraitButton, isPortrait);
  SetActive(LandScapeButton, !isPortrait);
  if (isPortrait)
    SizeTo(this, w - w / 3, h);
  else
    SizeTo(this, w, h - h / 3);
}

void AppPromoButton::ShowPictures() {
  // The picture and background of the layout; the other pair would show as an empty panel.
  SetActive(RimagePortrait, isPortrait);
  SetActive(RimagePortraitBackground, isPortrait);
  SetActive(RimageLandScape, !isPortrait);
  SetActive(RimageLandScapeBackground, !isPortrait);
}

// Raises the event at most once per fetched picture, however often the player reports readiness;
// adNumber tells the slot which frame it is.
void AppPromoButton::GifReady() {
  if (readyRaised_) return;
  readyRaised_ = true;
  adReadyEvent.Raise(adNumber);
}

void AppPromoButton::IncreaseImpressionCount() {
  if (BaseUrl.empty() || ClickedAppID.empty()) return;
  StartCoroutine(Report(Request("appidimpressioncount",
                                {{"AppID", AppID}, {"PromoAppID", ClickedAppID}, {"DeviceID", DeviceID_withouchSpecialChars}}),
                        false));
}

kv::Routine AppPromoButton::Report(std::string url, bool releasesTapLock) {
  co_await Fetch(world(), url, kTextCap, Timeout());  // the answer is not looked at
  // Released whether the request succeeded or failed, so a lost report does not block later taps.
  if (releasesTapLock) didOpenURL = false;
}

// The lock drops further taps until the click report ends; the conversion report passes false so
// that only one of the two releases it. The link opens without waiting for either.
void AppPromoButton::OpenURL() {
  if (didOpenURL) return;
  didOpenURL = true;
  const std::vector<std::pair<std::string, std::string>> q = {
      {"AppID", AppID}, {"PromoAppID", ClickedAppID}, {"DeviceID", DeviceID_withouchSpecialChars}};
  if (!BaseUrl.empty()) {
    StartCoroutine(Report(Request("appidclickcount", q), true));
    StartCoroutine(Report(Request("appiddeviceidconversioncount", q), false));
  } else {
    // No report will run to release the lock, so it is released here.
    didOpenURL = false;
  }
  if (!resultString.empty()) kv::OpenUrl(resultString);
}

void AppPromoButton::deletePrefs() { world().store().DeleteAll(); }

// ---- tap target ----

void PromoTapTarget::Update() {
  auto* input = world().service<kv::Input>();
  auto* rect = gameObject().GetComponent<kv::RectTransform>();
  if (!input || !rect) return;
  bool down = false, up = false;
  kv::Vec2 at;
  // A touch takes precedence over the mouse, and only the first touch is followed.
  if (input->touchCount() > 0) {
    const kv::Touch& t = input->GetTouch(0);
    at = t.position;
    down = t.phase == kv::TouchPhase::kBegan;
    up = t.phase == kv::TouchPhase::kEnded;
  } else {
    at = input->mousePosition();
    down = input->GetMouseButtonDown(0);
    up = input->GetMouseButtonUp(0);
  }
  // A press outside clears the flag. Down is handled before up, so both in one frame still count
  // as a click.
  if (down) pressedHere_ = rect->Contains(at);
  if (up) {
    const bool click = pressedHere_ && rect->Contains(at);
    pressedHere_ = false;
    if (!click) return;
    ++taps;
    for (kv::Transform* p = transform().parent(); p; p = p->parent())
      if (auto* b = p->gameObject().GetComponent<AppPromoButton>()) {
        b->OpenURL();
        return;
      }
  }
}

KV_REGISTER_COMPONENT(AppPromoButton)
KV_REGISTER_COMPONENT(PromoTapTarget)

}  // namespace kelvane
