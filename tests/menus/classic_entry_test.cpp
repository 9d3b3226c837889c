// The game's main menu reaches the classic one from its settings, and back.
#include <gtest/gtest.h>

#include "game/menus/legacy/first_screen.h"
#include "menus/menu_fixture.h"
#include "platform/ui/legacy_gui.h"

namespace kvtest {
namespace {

class ClassicEntry : public MenuTest {
 protected:
  void ClickPicture(const std::string& name) {
    const kv::render::Rect r = world.Find(name)->GetComponent<kv::GuiTexture>()->ScreenRect(kv::ScreenSize(world));
    ClickAt({r.x + r.w / 2, r.y + r.h / 2});
  }
};

TEST_F(ClassicEntry, TheSettingsOpenTheClassicMenuAndItsHomeButtonComesBack) {
  Open("FirstScene");
  Click("Menu/MainPanel/Settings");
  Click("Menu/SettingsPanel/ClassicMenu");
  ASSERT_TRUE(UntilScene("FirstScreen"));
  auto* menu = kelvane::firstscreenbuttonlistner::instance;
  ASSERT_NE(menu, nullptr);
  if (menu->shownScreen() == "splash") ClickPicture("FirstScreen");
  Advance(0.3);
  ASSERT_EQ(menu->shownScreen(), "main");
  ClickPicture("HomeButton");
  EXPECT_TRUE(UntilScene("FirstScene"));
  // Escape on the classic main menu comes back too.
  Click("Menu/MainPanel/Settings");
  Click("Menu/SettingsPanel/ClassicMenu");
  ASSERT_TRUE(UntilScene("FirstScreen"));
  Advance(0.3);
  Key("escape");
  EXPECT_TRUE(UntilScene("FirstScene"));
}

}  // namespace
}  // namespace kvtest
