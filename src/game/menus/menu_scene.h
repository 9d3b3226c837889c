// The frame of every menu scene.
//
// MenuScene, on the scene's root: brings in the shared overlay when the
// menu is opened on its own, sets the game going again at time scale 1 (a
// crash alert or pause left for the menu had stopped it), hides the race's
// screens, opens the doors, asks for the menu music and applies the
// language. Keys: Escape (a pad's B) closes an open panel or goes back to
// `backScene`; Enter (a pad's A or Start) opens `enterScene`.
//
// StatTotalText shows one of the five stored race totals with its caption.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Text;
class Transform;
}  // namespace kv

namespace kelvane {

class MenuScene : public kv::Component {
  KV_COMPONENT(MenuScene)
 public:
  std::string backScene;                 // Escape goes here (empty: nowhere)
  std::string enterScene;                // Enter goes here (empty: nowhere)
  kv::Transform* homePanel = nullptr;    // the panel Escape returns to
  std::vector<kv::Transform*> panels;    // panels that Escape closes
  static void Reflect(kv::Fields<MenuScene>& f);
  void Awake() override;
  void Start() override;
  void Update() override;
};

class StatTotalText : public kv::Component {
  KV_COMPONENT(StatTotalText)
 public:
  // 1 crashes, 2 overtakes, 3 rivals crashed, 4 seconds in first place, 5 seconds skidding
  int32_t statistic = 1;
  static void Reflect(kv::Fields<StatTotalText>& f);
  void Start() override;
  void Update() override;
  std::string Built();

 private:
  kv::Text* text_ = nullptr;
  int shownVersion_ = -1;
};

}  // namespace kelvane
