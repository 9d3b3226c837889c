// The level strip of the level-selection screen: one picture per level in
// a row, half a screen apart; the player drags it, it coasts with friction
// and snaps so that one level sits in the middle, and a tap on the middle
// picture starts that level (a locked one raises the locked-level alert).
// Taps near the sides step one level; the arrow keys, a gamepad's d-pad or
// stick and the mouse wheel step too, Enter starts the middle level.
//
// Speeds, friction and the snap are per frame (the screen asks for 60 fps).
// Positions are screen pixels; x is the strip's offset from the position
// that centres level 1, so level N is centred at x = -(w / 2) (N - 1).
#pragma once

#include <string>
#include <vector>

#include "game/menus/level_progress.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Text;
class RawImage;
class RectTransform;
}  // namespace kv

namespace kelvane {

class AkLevelScroll : public kv::Component {
  KV_COMPONENT(AkLevelScroll)
 public:
  kv::Vec2 baseScreenSize{1280, 720};  // the canvas's reference size, canvas units
  kv::Text* selectLevelLabel = nullptr;  // the screen's title
  std::vector<std::string> levelTextures;  // one picture per level; empty: one card per level of the build
  std::string cardTexture = "level_card";  // the picture of levels without one of their own
  std::string starTextureEmpty = "stars_0", starTexture_1 = "stars_1", starTexture_2 = "stars_2",
              starTexture_3 = "stars_3", lockTexture = "level_lock", greyOutTexture = "level_greyout";
  std::string font;  // the labels' font (the renderer's own)
  bool horizontal = true;
  bool vertical = false;

  std::vector<std::string> starTextures;
  std::vector<kv::RectTransform*> imagesArray;
  kv::RectTransform* rectTransform = nullptr;
  int highestUnlocked = 0;
  int isTouched = 0;     // 0 free (coasting), 1 finger down, 2 snapping
  int nearTargetX = 0;   // pixels: the snap target of x
  kv::Vec2 scrollingSpeed{0};      // pixels per frame
  kv::Vec2 scrollingDirection{0};  // x: the sign of the last drag
  kv::Vec2 currentPoint{0}, previousPoint{0};

  static void Reflect(kv::Fields<AkLevelScroll>& f);
  void Awake() override;
  void Update() override;

  void manageImagesScale();
  void manageScrolling();
  void zeroSpeed() { scrollingSpeed.x = 0; }

  int levelCount() const { return static_cast<int>(imagesArray.size()); }
  float x() const;          // the strip's offset, pixels
  void SetX(float x);
  // The level whose picture is nearest the middle of the screen.
  int MiddleLevel() const;
  // Starts one level's step of the strip to the left (-1) or right (+1) neighbour.
  void Step(int direction);
  // The screen position of level n's picture centre.
  kv::Vec2 PictureCentre(int n) const;

 private:
  void Build();
  void Release();
  void Keys();
  float ScreenWidth() const;
  float StripScale() const;
  LevelStates states_;
  bool built_ = false;
  bool stickHeld_ = false;
  kv::Vec2 pressPoint_{0};  // where the pointer went down  // the stick is pushed; it steps again once let go
};

}  // namespace kelvane
