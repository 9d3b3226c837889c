// Rectangle layout for screen-space UI. A UI object's transform position is
// in canvas pixels (origin bottom-left, y up); its RectTransform says where
// its rectangle sits relative to the parent's: anchors (fractions of the
// parent's rectangle), a pivot (fraction of its own), the pivot's offset from
// the anchor point (anchoredPosition) and the size beyond the anchors'
// spread (sizeDelta).
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/render_types.h"

namespace kv {

class RectTransform : public Component {
  KV_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};       // fraction of the parent's rectangle
  Vec2 anchorMax{0.5f, 0.5f};       // fraction of the parent's rectangle
  Vec2 pivot{0.5f, 0.5f};           // fraction of this rectangle
  Vec2 anchoredPosition{0, 0};      // pixels from the anchor point to the pivot
  Vec2 sizeDelta{100, 100};         // pixels added to the anchors' spread

  static void Reflect(Fields<RectTransform>& f);
  void OnLoaded() override;
  void Awake() override;

  // Own rectangle in local pixels, relative to the pivot.
  render::Rect rect() const;
  Vec2 size() const;
  // The anchor point in the parent's local pixels (where anchoredPosition counts from).
  Vec2 AnchorReference() const;
  // Reads and writes the anchored position through the transform.
  Vec2 GetAnchoredPosition() const;
  void SetAnchoredPosition(const Vec2& p);
  void SetSize(const Vec2& pixels);
  // Axis-aligned rectangle on screen in pixels, after every scale above.
  render::Rect ScreenRect() const;
  bool Contains(const Vec2& screenPoint) const;
  // Re-places the transform after the parent's size changed, keeping the anchored position.
  void Relayout();

 private:
  bool placed_ = false;  // the scene's anchored position has been applied
  RectTransform* ParentRect() const;
  Vec2 ParentSize() const;
  Vec2 ParentMin() const;  // parent's rectangle corner, in its local pixels
};

}  // namespace kv
