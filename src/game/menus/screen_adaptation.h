// Adapting screens designed for a reference size to the device, once, when
// a scene opens: canvases (AkCanvasScaler), legacy pictures and texts laid
// out for 480 x 320 (AdjustGUI), and the legacy text label AKLabel.
#pragma once

#include <string>
#include <vector>

#include "game/state/screen_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {
class GuiTexture;
class GuiText;
class GameObject;
}  // namespace kv

namespace kelvane {

enum class UiScaleMode { MatchWidth = 0, MatchHeight = 1, Stretch = 2 };

class AkCanvasScaler : public kv::Component {
  KV_COMPONENT(AkCanvasScaler)
 public:
  kv::Vec2 referenceResolution{1280, 720};  // pixels the canvas was laid out for
  UiScaleMode UI_SCALE_MODE = UiScaleMode::MatchWidth;
  float wmult = 0, hmult = 0, usedmult = 0;
  float oldHighest = 0, oldLowest = 0, newHighest = 0, newLowest = 0;
  float highGapPercent = 0, lowGapPercent = 0, topVar = 0, bottomVar = 0;

  static void Reflect(kv::Fields<AkCanvasScaler>& f);
  void Awake() override;
  // The screen the canvas is adapted to (the graphics service's, 1280 x 720 without one).
  kv::Vec2 ScreenSize() const;
};

class AdjustGUI : public kv::Component, public AdjustGUIState {
  KV_COMPONENT(AdjustGUI)
 public:
  std::vector<kv::GuiTexture*> TextureArray;    // pictures
  std::vector<kv::GuiText*> NumberTextArray1;   // texts showing numbers
  std::vector<kv::GuiText*> StringTextArray2;   // texts showing words
  std::string numberFont1, numberFont2, stringFont1, stringFont2;  // font names (larger screens use the first)

  static void Reflect(kv::Fields<AdjustGUI>& f);
  void Awake() override;
};

// One legacy text label made by code (the race timer's bonus label).
class AKLabel {
 public:
  // Copies `templateText` at (0, 0, z + 1), unrotated, with the text and size.
  AKLabel(kv::World& world, const kv::TemplateRef& templateText, float x, float y, float z, const std::string& text,
          float size);
  void setString(const std::string& text);
  void setPosition(float x, float y);
  void setSize(float s);
  void setAnchor(int anchor);
  void setAlignment(int alignment);
  void setColor(float r, float g, float b, float a);
  void setOpacity(int o);  // 0..255
  void setShadowColor(float, float, float, float) {}
  void setFont(const std::string& font);
  void setActive(bool on);

  kv::GameObject* self = nullptr;
  kv::GameObject* shadow = nullptr;  // never set
  int iTag = 0;
  kv::Vec2 position{0, 0};  // pixels
  int opacity = 255;        // 0..255
  float size = 0;           // font size, pixels
  bool active = true;

 private:
  kv::GuiText* text_ = nullptr;
};

}  // namespace kelvane
