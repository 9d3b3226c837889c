// The player's place, from the progress distances the riders' trackers
// publish, and the race progress bar with one marker per rider (computer
// riders 0..3, then the player at index 4). positiontracker1 serves the
// current UI (markers are layout rectangles), positiontracker the legacy
// UI (markers are screen pictures placed in pixels).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class RectTransform;
class GuiTexture;
}  // namespace kv

namespace kelvane {

// Place 1 = leading: one plus the riders strictly ahead. `base` is the
// worst place; only the first `slots` computer slots are counted.
int RankPlayer(int base, int slots);

class positiontracker1 : public kv::Component {
  KV_COMPONENT(positiontracker1)
 public:
  std::vector<kv::RectTransform*> CarColor;  // five markers
  kv::RectTransform* bar = nullptr;          // own rectangle, taken at start

  static void Reflect(kv::Fields<positiontracker1>& f);
  void Start() override;
  void Update() override;
  // A world nobody watches keeps the markers' heights and sets them here.
  void OnSettle() override;
  void updatePositionTraker(int carNumber, float checkpointCrossed);

 private:
  void Place(int carNumber, float y);
  std::vector<float> heldY_;    // per marker: the height it waits to be set to ...
  std::vector<char> held_;      // ... if it waits
};

class positiontracker : public kv::Component {
  KV_COMPONENT(positiontracker)
 public:
  std::vector<kv::GuiTexture*> CarColor;  // five markers

  static void Reflect(kv::Fields<positiontracker>& f);
  void Update() override;
  void updatePositionTraker(int carNumber, float checkpointCrossed);
};

}  // namespace kelvane
