// The game's own ads, which the desktop ads stand-in shows when nobody pays.
#include "platform/ads/desktop_ads.h"

namespace kelvane {
namespace {

[[maybe_unused]] const bool kRegistered = [] {
  kv::ads::SetHouseCreatives({
      {"KELVANE", "Nine tracks. Four rivals. One throttle.", "Nine tracks. Four rivals.", "PLAY NOW",
       {0.06f, 0.10f, 0.22f, 1}, {0.13f, 0.28f, 0.52f, 1}, {1.0f, 0.48f, 0.10f, 1}},
      {"CANYON PACK", "New desert circuits are coming soon", "Desert circuits soon", "LEARN MORE",
       {0.30f, 0.12f, 0.05f, 1}, {0.62f, 0.30f, 0.10f, 1}, {1.0f, 0.80f, 0.18f, 1}},
      {"RIDE WITH FRIENDS", "Beat their best times on every level", "Beat their best times", "GET IT",
       {0.05f, 0.20f, 0.14f, 1}, {0.10f, 0.42f, 0.27f, 1}, {0.13f, 0.78f, 0.69f, 1}},
  });
  return true;
}();

}  // namespace
}  // namespace kelvane
