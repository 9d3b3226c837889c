// The level grid: one button per level laid out in rows, each showing its
// stars, lock or grey-out and its best time; a button reports its level
// number to OnSelectLevel. With no buttons laid out in the scene, the grid
// makes one per level of the build inside its own rectangle.
#pragma once

#include <string>
#include <vector>

#include "game/menus/level_progress.h"
#include "game/race/touch_button.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class RawImage;
}

namespace kelvane {

class LevelSelection : public kv::Component {
  KV_COMPONENT(LevelSelection)
 public:
  std::vector<kv::RawImage*> rawImg_levelstats;  // one per level; its first child is the overlay
  std::vector<std::string> starTextures{"stars_0", "stars_1", "stars_2", "stars_3"};
  std::string lockTexture = "level_lock", greyOutTexture = "level_greyout";
  std::string cardTexture = "level_card";  // the picture of the buttons the grid makes
  int32_t columns = 10;                    // buttons per row of a grid the component makes
  int highestUnlocked = 0;
  std::string font;

  static void Reflect(kv::Fields<LevelSelection>& f);
  void Awake() override;
  void OnSelectLevel(int lvl);

 private:
  void MakeButtons(int count);
};

// A grid button: tells the grid its level when clicked.
class LevelButton : public ButtonListener {
  KV_COMPONENT(LevelButton)
 public:
  int32_t level = 1;
  LevelSelection* grid = nullptr;
  static void Reflect(kv::Fields<LevelButton>& f);
  void OnUpdate() override;
  void OnButtonClicked() override;
};

}  // namespace kelvane
