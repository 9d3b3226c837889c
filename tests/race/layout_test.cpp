// The race screens lay out on every screen from 640 x 480 to 2560 x 1440 and
// on a phone's 19.5:9: each panel, alert and HUD control stays on screen, and
// the HUD's pieces and titles do not overlap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

struct Screen {
  int w, h;
};

class Layout : public GameTest, public ::testing::WithParamInterface<Screen> {
 protected:
  // The object at `path`, shown or not.
  kv::RectTransform* Rect(const std::string& path) {
    const size_t slash = path.find('/');
    kv::GameObject* o = world.Find(path.substr(0, slash));
    for (size_t at = slash; o && at != std::string::npos;) {
      const size_t next = path.find('/', at + 1);
      const std::string name = path.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      kv::GameObject* child = nullptr;
      for (kv::Transform* c : o->transform().children())
        if (c->gameObject().name() == name) child = &c->gameObject();
      o = child;
      at = next;
    }
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetComponent<kv::RectTransform>() : nullptr;
  }
  static bool Overlap(const kv::render::Rect& a, const kv::render::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }
};

TEST_P(Layout, PanelsAndHudFitTheScreenWithoutOverlap) {
  const Screen s = GetParam();
  ASSERT_TRUE(graphics->renderer().SetRenderSize({s.w, s.h}));
  Load("Essential");
  Load("level_1");
  Frames(2);  // the canvases fit the screen after the frame's late updates
  const std::vector<std::string> onScreen = {
      "Overlay/PauseMenu", "Overlay/GameWinMenu", "Overlay/GameLooseMenu", "Overlay/ResponseAlert",
      "Overlay/ResponseAlert222", "CrashAlertCanvas/CrashAlert",
      "Overlay/GameplayInterface/PositionPanel", "Overlay/GameplayInterface/SpeedReadout",
      "Overlay/GameplayInterface/LevelName", "Overlay/GameplayInterface/TimeText",
      "Overlay/GameplayInterface/DisTime", "Overlay/GameplayInterface/DisKnockOut",
      "Overlay/GameplayInterface/DisPosition", "Overlay/GameplayInterface/PauseButton",
      "Overlay/GameplayInterface/JumpButton", "Overlay/GameplayInterface/LookBackButton",
      "Overlay/GameplayInterface/BrakeButton", "Overlay/WrongWay"};
  for (const std::string& path : onScreen) {
    kv::RectTransform* r = Rect(path);
    if (!r) continue;
    const kv::render::Rect box = r->ScreenRect();
    EXPECT_GE(box.x, -0.5f) << path;
    EXPECT_GE(box.y, -0.5f) << path;
    EXPECT_LE(box.x + box.w, s.w + 0.5f) << path;
    EXPECT_LE(box.y + box.h, s.h + 0.5f) << path;
  }
  // The HUD's corners, the titles and the controls, pairwise apart. (The
  // knock-out, time and place texts on the right stack by design and the
  // jump button only shows where REAR does not.)
  const std::vector<std::string> apart = {
      "Overlay/GameplayInterface/PositionPanel", "Overlay/GameplayInterface/SpeedReadout",
      "Overlay/GameplayInterface/LevelName",
      "Overlay/GameplayInterface/TimeText",      "Overlay/GameplayInterface/PauseButton",
      "Overlay/GameplayInterface/DisTime",       "Overlay/GameplayInterface/DisPosition",
      "Overlay/GameplayInterface/LookBackButton", "Overlay/GameplayInterface/BrakeButton",
      "Overlay/GameplayInterface/LevelNum"};
  auto shown = [this](const std::string& path) {
    kv::RectTransform* r = Rect(path);
    return r && r->gameObject().activeInHierarchy() ? r : nullptr;
  };
  for (size_t i = 0; i < apart.size(); ++i)
    for (size_t j = i + 1; j < apart.size(); ++j) {
      kv::RectTransform* a = shown(apart[i]);
      kv::RectTransform* b = shown(apart[j]);
      if (a && b) {
        EXPECT_FALSE(Overlap(a->ScreenRect(), b->ScreenRect())) << apart[i] << " and " << apart[j];
      }
    }
  // The level title drops in at the start, rests for a second and lifts out
  // again: where it rests it is on screen and clear of the HUD.
  kv::RectTransform* title = Rect("LevelTitleCanvas/Title");
  ASSERT_NE(title, nullptr);
  kv::render::Rect rest{0, 1e9f, 0, 0};
  int restFrames = 0;
  for (int frame = 0; frame < 150; ++frame, Frames(1)) {
    if (!title->gameObject().activeInHierarchy()) continue;
    const kv::render::Rect t = title->ScreenRect();
    if (t.y < rest.y - 0.5f) rest = t, restFrames = 0;
    if (std::abs(t.y - rest.y) < 0.5f) ++restFrames;
  }
  EXPECT_GT(restFrames, 30) << "the title rests a while";
  EXPECT_GE(rest.y, 0.0f);
  EXPECT_LE(rest.y + rest.h, static_cast<float>(s.h));
  EXPECT_GE(rest.x, 0.0f);
  EXPECT_LE(rest.x + rest.w, static_cast<float>(s.w));
  for (const std::string& other : apart)
    if (kv::RectTransform* o = shown(other)) {
      EXPECT_FALSE(Overlap(rest, o->ScreenRect())) << "the level title and " << other;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Layout,
                         ::testing::Values(Screen{640, 480}, Screen{960, 540}, Screen{1280, 720}, Screen{1920, 1080},
                                           Screen{2560, 1440}, Screen{2340, 1080}, Screen{1024, 768}),
                         [](const ::testing::TestParamInfo<Screen>& p) {
                           return std::to_string(p.param.w) + "x" + std::to_string(p.param.h);
                         });

}  // namespace
}  // namespace kvtest
