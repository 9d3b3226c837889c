/*
 * Turns touches or the mouse into press, hold, exit and click hooks for on-screen buttons, with a
 * shrink effect and a picture per state. StartUp records the rest scale, size and pictures, and
 * must run before tracking. Each frame Track measures the button, sets isRecting if a pointer
 * holds it, and then brings isSelected into line through Select and Deselect. Two listeners use
 * Track, one of them adding a tint; the third has its own mouse-only loop built on the same
 * helpers.
 */
#include "game/race/touch_button.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace kelvane {

kv::Input* TouchButton::input() const { return world().service<kv::Input>(); }

// The position is taken as the centre and the edges count as hits: a width of 50 around x = 100
// covers 75 to 125.
bool TouchButton::Inside(const kv::Vec2& p) const {
  const kv::Vec3 c = transform().position();
  float w = ActualWidth, h = ActualHeight;
  if (rectTransform) {
    // A button that started inside a pop-up still growing from nothing is
    // measured as it stands now; the press shrink does not narrow it.
    const kv::Vec3 s = transform().lossyScale();
    // The larger of the stored and current size wins. A width of 200 shrunk to 160 by a press is
    // still tested as 200.
    w = std::max(w, rectTransform->size().x * std::abs(s.x));
    h = std::max(h, rectTransform->size().y * std::abs(s.y));
  }
  return p.x >= c.x - w * 0.5f && p.x <= c.x + w * 0.5f && p.y >= c.y - h * 0.5f && p.y <= c.y + h * 0.5f;
}

void TouchButton::StartUp(bool worldScale) {
  rectTransform = gameObject().GetComponent<kv::RectTransform>();
  rawImage = gameObject().GetComponent<kv::RawImage>();
  // Read before any state changes the picture, as it is the fallback for the clicked, up and exit
  // pictures. heldTexture, if set, replaces the enter, down and hold pictures together.
  const std::string own = rawImage ? rawImage->texture : std::string();
  if (!heldTexture.empty()) buttonEnter = buttonDown = buttonHold = heldTexture;
  if (buttonClicked.empty()) buttonClicked = own;
  if (buttonUp.empty()) buttonUp = own;
  if (buttonExit.empty()) buttonExit = own;
  isSelected = 0;
  mouseStatus = 0;
  // This is the rest scale that Select, Deselect and Click work from, so it must be taken before
  // any press shrinks the button.
  ActualScale = transform().localScale();
  // The choice of scale only affects the size until the first FollowScreenScale, which recomputes
  // it.
  const kv::Vec3 s = worldScale ? transform().lossyScale() : transform().localScale();
  const kv::Vec2 size = rectTransform ? rectTransform->size() : kv::Vec2(0);
  ActualWidth = size.x * s.x;
  ActualHeight = size.y * s.y;
  ActualX = transform().position().x;
  ActualY = transform().position().y;
}

// The hit size in screen pixels now: the rectangle at the button's rest
// scale under the current scale of what holds it (a canvas that fits the
// screen changes it on a resize or a fullscreen switch).
void TouchButton::FollowScreenScale() {
  if (!rectTransform) return;
  const kv::Transform* parent = transform().parent();
  const kv::Vec3 above = parent ? parent->lossyScale() : kv::Vec3(1);
  const kv::Vec2 size = rectTransform->size();
  // Uses the rest scale instead of the current one, so the press animation does not alter the
  // result: 200 wide at rest scale 1 under a parent scale of 1.5 gives 300.
  ActualWidth = size.x * ActualScale.x * above.x;
  ActualHeight = size.y * ActualScale.y * above.y;
}

void TouchButton::ShowPicture(const std::string& name) {
  if (rawImage && !name.empty()) rawImage->texture = name;
}

void TouchButton::ScaleTo(const kv::Vec3& target, double seconds) {
  if (!scaleOnHold) return;
  if (auto* t = world().service<kv::Tweens>()) {
    // The earlier tween is stopped first, or the press and release animations would both drive the
    // scale. Without a tween service the scale jumps to the target.
    t->Stop(gameObject());
    t->ScaleTo(gameObject(), target, seconds).Ease(kv::Ease::kOutElastic);
  } else {
    transform().SetLocalScale(target);
  }
}

void TouchButton::Select() {
  // wasSelected outlives Deselect, so a press that slid off the button still gets its OnButtonUp
  // on release.
  isSelected = wasSelected = 1;
  PositionBackUp = transform().position();
  // Scaling from ActualScale keeps quick repeated presses from shrinking the button further each
  // time.
  ScaleTo(ActualScale * 0.8f, 0.7);
}

void TouchButton::Deselect() {
  isSelected = 0;
  ScaleTo(ActualScale, 0.5);
  OnButtonExit();
  OnTintNormal();
  ShowPicture(buttonExit);
}

void TouchButton::Click(bool mouseMode) {
  // Clearing isSelected here keeps Track from also calling Deselect, so a click brings no
  // OnButtonExit.
  isSelected = 0;
  // With the mouse, isRecting is still 1 from earlier in the frame; left set, it would make Track
  // select the button again at once.
  if (mouseMode) isRecting = 0;
  ScaleTo(ActualScale, 0.5);
  OnButtonClicked();
  OnTintNormal();
  ShowPicture(buttonClicked);
}

// isSomeoneSelected belongs to the caller. It is set by a press on a button and lets a pointer
// that is already down slide onto another button sharing it; a press that began on empty space
// does not set it.
void TouchButton::Track(int32_t& isSomeoneSelected) {
  kv::Input* in = input();
  if (!in) return;
  FollowScreenScale();
  isRecting = 0;
  auto began = [&] {
    isRecting = 1;
    isSomeoneSelected = 1;
    OnButtonDown();
    ShowPicture(buttonDown);
  };
  // OnButtonUp comes before the click, and the click needs the button to be still selected with
  // the pointer inside.
  auto released = [&](bool inside, bool mouseMode) {
    if (wasSelected) {
      OnButtonUp();
      wasSelected = 0;
      ShowPicture(buttonUp);
    }
    if (inside && isSelected) Click(mouseMode);
  };
  if (in->IsPhone()) {
    if (in->touchCount() == 0) isSomeoneSelected = 0;
    for (int i = 0; i < in->touchCount(); ++i) {
      const kv::Touch& t = in->GetTouch(i);
      const bool inside = Inside(t.position);
      switch (t.phase) {
        case kv::TouchPhase::kBegan:
          if (inside) began();
          break;
        case kv::TouchPhase::kStationary:
          if (inside && isSomeoneSelected == 1) isRecting = 1;
          break;
        case kv::TouchPhase::kMoved:
          if (inside && isSomeoneSelected == 1) {
            isRecting = 1;
            OnButtonEnter();
            ShowPicture(buttonEnter);
          }
          break;
        case kv::TouchPhase::kEnded:
        case kv::TouchPhase::kCancelled:
          released(inside, false);
          break;
      }
    }
  } else {
    const kv::Vec2 p = in->mousePosition();
    const bool inside = Inside(p);
    // Marks a held button as already entered, so OnButtonEnter below fires only when the pointer
    // slides in.
    if (isSelected) isRecting = 1;
    // Read ahead of the press branch, since a press and release in one frame must select the
    // button before released() tests isSelected.
    const bool up = in->GetButtonUp("Fire1");
    if (in->GetButtonDown("Fire1")) {
      mouseStatus = 1;
      if (inside) {
        began();
        // Pressed and released between two frames: a click all the same.
        if (up && !isSelected) Select();
      }
    }
    if (up) {
      mouseStatus = 0;
      released(inside, true);
      isSomeoneSelected = 0;
    }
    if (in->GetButton("Fire1") && isSomeoneSelected == 1) {
      if (inside) {
        if (!isRecting) {
          OnButtonEnter();
          ShowPicture(buttonEnter);
        }
        isRecting = 1;
      } else {
        isRecting = 0;
      }
    }
  }
  // A selected button that moved away (a scrolled list) is no longer under the pointer.
  if (isSelected && glm::distance(transform().position(), PositionBackUp) > 2.0f) isRecting = 0;
  if (isRecting && !isSelected) Select();
  if (!isRecting && isSelected) Deselect();
  // Also reached in the frame of Select, so a hold hook runs in the same frame as the press.
  if (isSelected) {
    OnButtonHold();
    ShowPicture(buttonHold);
    OnTintHeld();
  }
}

// ---------------------------------------------------------------- tinting

void ButtonListener::Start() {
  if (!imageComponent) imageComponent = gameObject().GetComponent<kv::Image>();
  // Kept so that OnTintNormal can restore it after a hold.
  if (imageComponent) normalColor = imageComponent->color;
  heldStatus = globalHeldStatus = isSomeoneSelected = 0;
  StartUp(true);
  OnStart();
}

void ButtonListener::Update() {
  // Runs first, so a change it makes to isEnabled counts in the same frame.
  OnUpdate();
  if (!isEnabled) return;
  Track(isSomeoneSelected);
}

void ButtonListener::OnTintHeld() {
  // An alpha of 0 in heldColor means no tint; both tint methods then leave the image's colour
  // alone.
  if (imageComponent && heldColor.a != 0) imageComponent->color = heldColor;
}

void ButtonListener::OnTintNormal() {
  if (imageComponent && heldColor.a != 0) imageComponent->color = normalColor;
}

// ---------------------------------------------------------------- plain

void kit::ButtonListener::Start() {
  heldStatus = globalHeldStatus = isSomeoneSelected = 0;
  StartUp(false);
  OnStart();
}

void kit::ButtonListener::Update() {
  // Tracking comes first here, so OnUpdate sees this frame's selection.
  Track(isSomeoneSelected);
  OnUpdate();
}

// ---------------------------------------------------------------- mouse only

void AkButtonListener::Start() {
  heldStatus = globalHeldStatus = isSomeoneSelected = 0;
  isButtonPressed = 0;
  StartUp(false);
  OnStart();
}

// isButtonPressed goes from 0 to 1 on a press inside, to 2 once Select has run, and back to 0 on
// release. Since isRecting is set only in the press frame, a button held down gets one
// OnButtonHold and is deselected in the next frame.
void AkButtonListener::Update() {
  OnUpdate();
  kv::Input* in = input();
  if (!in) return;
  FollowScreenScale();
  const kv::Vec2 p = in->mousePosition();
  const bool inside = Inside(p);
  isRecting = 0;
  if (in->GetMouseButtonDown(0)) {
    mouseStatus = 1;
    if (inside) {
      isRecting = 1;
      isSomeoneSelected = 1;
      if (isButtonPressed == 0) isButtonPressed = 1;
      OnButtonDown();
      ShowPicture(buttonDown);
    }
  }
  if (in->GetMouseButtonUp(0)) {
    mouseStatus = 0;
    isButtonPressed = 0;
    if (wasSelected) {
      OnButtonUp();
      wasSelected = 0;
      ShowPicture(buttonUp);
    }
    // The click goes by where the release lands, because the selection has normally ended by then.
    if (inside) {
      isRecting = 0;
      isSelected = 0;
      ScaleTo(ActualScale, 0.5);
      OnButtonClicked();
      ShowPicture(buttonClicked);
    }
    isSomeoneSelected = 0;
  }
  // Selection only in the frame of the press; the next frame lets it go.
  if (isRecting && !isSelected && isButtonPressed == 1) {
    Select();
    isButtonPressed = 2;
  } else if (isSelected && !isRecting) {
    Deselect();
  }
  if (isSelected) {
    OnButtonHold();
    ShowPicture(buttonHold);
  }
}

}  // namespace kelvane
