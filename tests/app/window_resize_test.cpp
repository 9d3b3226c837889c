// The game in a real window on an X server of its own (Xvfb, no window
// manager): after the window is resized, or switched to fullscreen and back,
// a click lands on the button under the pointer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "game/game_assembly.h"
#include "game/race/monitor.h"
#include "game/state/game_state.h"
#include "platform/ads/desktop_ads.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runner.h"
#include "support/harness.h"

namespace kvtest {
namespace {

using kelvane::Monitor;
namespace GameStatus = kelvane::GameStatus;

class WindowResize : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StartX()) GTEST_SKIP() << "no Xvfb here";
    kelvane::ResetGameState();
    kv::RunOptions o;
    o.contentRoot = AssetDir();
    o.startScene = "Essential";
    o.dataDir = data.path();
    o.vsync = false;
    o.storeDeviceLanguage = false;
    runner = std::make_unique<kv::Runner>(o);
    runner->assembleGame = kelvane::AssembleGame;
    ASSERT_EQ(runner->Boot(), kv::kExitOk);
    window = static_cast<SDL_Window*>(runner->graphics().renderer().NativeWindow());
    if (!window) GTEST_SKIP() << "no window here";
    runner->world().scenes().Load("level_1");
  }
  void TearDown() override {
    runner.reset();
    kelvane::ResetGameState();
    if (xServer > 0) {
      kill(xServer, SIGTERM);
      waitpid(xServer, nullptr, 0);
    }
  }
  // An X server on a free display, for this test's window.
  bool StartX() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
    int display = 90 + static_cast<int>(getpid() % 500);
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))) ++display;
    const std::string name = ":" + std::to_string(display);
    xServer = fork();
    if (xServer == 0) {
      execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (xServer < 0) return false;
    for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))) return false;
    setenv("DISPLAY", name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
  }
  pid_t xServer = -1;
  // Runs frames (paced by the runner itself) until `done`, at most `frames`.
  bool FramesUntil(const std::function<bool()>& done, int frames) {
    int left = frames;
    bool met = false;
    runner->afterFrame = [&](kv::Runner&) {
      met = done();
      return !met && --left > 0;
    };
    runner->Run();
    return met;
  }
  void Frames(int n) { FramesUntil([] { return false; }, n); }
  // Waits that only take game time (the countdown, an ad's close delay) are
  // ridden as the pixel tests ride to their moment: the game's frames in full
  // at 60 a second, undrawn and unpaced. Clicks and resizes run paced frames.
  bool RideUntil(const std::function<bool()>& done, int frames) {
    runner->graphics().SetDrawing(false);
    bool met = done();
    for (int i = 0; i < frames && !met; ++i) {
      runner->world().Frame(1.0 / 60.0);
      met = done();
    }
    runner->graphics().SetDrawing(true);
    return met;
  }
  // A left click at the centre of the object at `path`, in window coordinates,
  // pressed and released between two frames.
  void Click(const std::string& path) {
    kv::GameObject* o = runner->world().Find(path);
    ASSERT_NE(o, nullptr) << path;
    ClickAt(kv::Vec2(o->transform().position()));  // screen pixels, bottom-left origin
  }
  // The pause asks for an interstitial: a player closes it with its close button.
  void CloseAd() {
    auto* ads = runner->world().service<kv::ads::DesktopAds>();
    ASSERT_NE(ads, nullptr);
    const kv::render::Size screen = runner->graphics().screenSize();
    const kv::Vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
    // The pause shows a loaded interstitial at once; none up after a few frames means none was loaded.
    if (!FramesUntil([&] { return ads->showing() != nullptr; }, 10)) return;
    ASSERT_TRUE(RideUntil([&] { return ads->CloseButtonRect(size).w > 0; }, 400));
    Frames(2);  // the ad and its close button on the screen
    const kv::render::Rect r = ads->CloseButtonRect(size);
    ClickAt(kv::Vec2(r.x + r.w / 2, r.y + r.h / 2));
  }
  void ClickAt(kv::Vec2 p) {
    const kv::render::Size screen = runner->graphics().screenSize();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const int x = static_cast<int>(p.x * ww / screen.width);
    const int y = static_cast<int>((screen.height - p.y) * wh / screen.height);
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = SDL_GetWindowID(window);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
      Frames(2);
    }
  }
  void PauseAndResume(const char* when) {
    Click("Overlay/GameplayInterface/PauseButton");
    EXPECT_EQ(Monitor::gameStatus, GameStatus::kPaused) << when;
    CloseAd();
    Click("Overlay/PauseMenu/Resume");
    EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing) << when;
  }

  TempDir data{"resize"};
  std::unique_ptr<kv::Runner> runner;
  SDL_Window* window = nullptr;
};

TEST_F(WindowResize, ClicksHitTheButtonUnderThePointerAtEverySize) {
  ASSERT_TRUE(RideUntil([] { return Monitor::gameStatus == GameStatus::kRacing; }, 2000));
  Frames(2);
  PauseAndResume("1280x720");
  SDL_SetWindowSize(window, 640, 480);
  Frames(3);
  EXPECT_EQ(runner->graphics().screenSize().width, 640);
  PauseAndResume("640x480");
  SDL_SetWindowSize(window, 1280, 720);
  Frames(3);
  PauseAndResume("back at 1280x720");
  runner->graphics().renderer().SetFullscreen(true);
  Frames(3);
  runner->graphics().renderer().SetFullscreen(false);
  Frames(3);
  PauseAndResume("after fullscreen and back");
}

}  // namespace
}  // namespace kvtest
