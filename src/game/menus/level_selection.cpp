/*
 * Shows the levels as a grid of buttons with stars or a lock and a time label. Awake makes the
 * buttons when none were supplied, then dresses each one from the stored progress, taking a
 * button's place in rawImg_levelstats as its level. A click goes from LevelButton to
 * OnSelectLevel, which starts the level or raises the locked alert. Monitor::alertStatus is shared
 * with the alerts and switches the buttons off while it is set.
 */
#include "game/menus/level_selection.h"

#include <algorithm>

#include "game/audio/music_player.h"
#include "game/localization/strings.h"
#include "game/menus/ui_build.h"
#include "game/race/monitor.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/scenes.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace kelvane {

void LevelSelection::Reflect(kv::Fields<LevelSelection>& f) {
  f.Add("rawImg_levelstats", &LevelSelection::rawImg_levelstats)
      .Add("starTextures", &LevelSelection::starTextures)
      .Add("lockTexture", &LevelSelection::lockTexture)
      .Add("greyOutTexture", &LevelSelection::greyOutTexture)
      .Add("cardTexture", &LevelSelection::cardTexture)
      .Add("columns", &LevelSelection::columns)
      .Add("font", &LevelSelection::font);
}

void LevelSelection::MakeButtons(int count) {
  auto* area = gameObject().GetComponent<kv::RectTransform>();
  const kv::Vec2 box = area ? area->size() : kv::Vec2(1200, 460);
  // No more columns than levels, so a short list still fills the row, and at least one, so an
  // empty list doesn't divide by zero.
  const int cols = std::max(1, std::min<int>(columns, count));
  // Rounds up: 8 levels in 5 columns need 2 rows.
  const int rows = (count + cols - 1) / cols;
  // Cells as wide as the row allows, in the cards' 8 : 5 where the height allows.
  const float cw = box.x / static_cast<float>(cols), ch = box.y / static_cast<float>(std::max(rows, 1));
  // The tighter of width and height sets the size, less 8 percent for the gaps. Ten levels in 5
  // columns of a 1200 by 460 box have cells of 240 by 230 and cards of 220.8 by 138.
  const kv::Vec2 card(std::min(cw, ch * 1.6f) * 0.92f, std::min(ch, cw / 1.6f) * 0.92f);
  const float size = card.y;
  for (int i = 0; i < count; ++i) {
    const int col = i % cols, row = i / cols;
    // Offsets from the grid's centre, first row on top. With those 240 by 230 cells the first
    // column is at -480 and the two rows at 115 and -115.
    const kv::Vec2 at((static_cast<float>(col) - static_cast<float>(cols - 1) / 2) * cw,
                      (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * ch);
    const int level = i + 1;
    kv::GameObject* b = MakeUiObject(world(), "LevelButton_" + std::to_string(level), &transform(),
                                     kv::Vec2(0.5f, 0.5f), at, card);
    auto* img = b->AddComponent<kv::RawImage>();
    img->texture = cardTexture;
    // Has to be the card's first child, ahead of the number: Awake finds the overlay as child 0.
    kv::GameObject* overlay = MakeUiObject(world(), "Overlay", &b->transform(), kv::Vec2(0.5f, 0.5f), kv::Vec2(0, 0), card);
    overlay->AddComponent<kv::RawImage>();
    kv::GameObject* number = MakeUiObject(world(), "Number", &b->transform(), kv::Vec2(0.5f, 1),
                                          kv::Vec2(0, -size * 0.2f), kv::Vec2(card.x, size * 0.3f));
    MakeText(*number, std::to_string(level), size * 0.26f, true, kv::Color(1, 1, 1, 1));
    auto* button = b->AddComponent<LevelButton>();
    button->level = level;
    button->grid = this;
    button->heldColor = kv::Color(0, 0, 0, 0);
    // Added in level order, which Awake relies on when it numbers them.
    rawImg_levelstats.push_back(img);
  }
}

void LevelSelection::Awake() {
  if (auto* in = world().service<kv::Input>()) in->SetTargetFrameRate(60);
  // Must come before the count is taken, as the buttons made here are what it counts.
  if (rawImg_levelstats.empty()) MakeButtons(LevelCount(world().scenes()));
  kv::Store& store = world().store();
  const int count = static_cast<int>(rawImg_levelstats.size());
  LevelListDefaults(store, count);
  const LevelStates states = ReadLevelStates(store, count);
  highestUnlocked = states.highestUnlocked;
  for (int i = 0; i < count; ++i) {
    kv::RawImage* img = rawImg_levelstats[static_cast<size_t>(i)];
    // An empty slot is skipped but keeps its number, so the levels after it don't shift.
    if (!img) continue;
    const int level = i + 1;
    const LevelLook look = states.looks[static_cast<size_t>(i)];
    kv::Transform* overlayT = img->transform().childCount() > 0 ? img->transform().GetChild(0) : nullptr;
    if (!overlayT) continue;
    if (auto* overlay = overlayT->gameObject().GetComponent<kv::RawImage>()) {
      // Held to 0 to 3 to index starTextures, which needs an entry for each of those counts.
      const int stars = std::clamp(store.GetInt(keys::Stars(level), 0), 0, 3);
      overlay->texture = look == LevelLook::kUnlocked ? starTextures[static_cast<size_t>(stars)]
                         : look == LevelLook::kLocked  ? lockTexture
                                                       : greyOutTexture;
    }
    // The label's place, box and text size are shares of the card's, so they follow cards of any
    // size; 160 by 100 stands in for a picture without a rectangle.
    const kv::Vec2 box = img->GetComponent<kv::RectTransform>() ? img->GetComponent<kv::RectTransform>()->size()
                                                                 : kv::Vec2(160, 100);
    kv::GameObject* label = MakeUiObject(world(), "ScoreLabel_" + std::to_string(level), overlayT,
                                         kv::Vec2(0.5f, 0), kv::Vec2(0, box.y * 0.06f), kv::Vec2(box.x, box.y * 0.22f),
                                         kv::Vec2(0.5f, 0));
    // White with a shadow: the cards are dark at the bottom, where the label sits.
    auto* t = MakeText(*label, LevelTimeLabel(store, level, look, true), box.y * 0.15f, true, kv::Color(1, 1, 1, 1));
    t->alignment = kv::TextAnchor::kLowerCenter;
  }
}

void LevelSelection::OnSelectLevel(int lvl) {
  // Drops a choice made while the locked alert is on show, so it can't be replaced by another or
  // start a level behind it.
  if (Monitor::alertStatus == AlertStatus::kShowSecond || Monitor::alertStatus == AlertStatus::kSecondUp) return;
  // Reads the key at the time of the click, not the states gathered in Awake.
  if (world().store().GetInt(keys::Mission(lvl), 0) == 0) RaiseLockedAlert(lvl, highestUnlocked);
  else StartLevel(world(), lvl);
}

KV_REGISTER_COMPONENT(LevelSelection)

void LevelButton::Reflect(kv::Fields<LevelButton>& f) {
  ReflectTinting(f);
  f.Add("level", &LevelButton::level).Add("grid", &LevelButton::grid);
}

// Checked on each update, so the buttons come back by themselves once the alert status is cleared.
void LevelButton::OnUpdate() { isEnabled = Monitor::alertStatus == AlertStatus::kNone; }

void LevelButton::OnButtonClicked() {
  if (MusicPlayingScript::delegate) MusicPlayingScript::delegate->playButtonEffect();
  // A button without a grid plays its sound and does nothing more.
  if (grid) grid->OnSelectLevel(level);
}

KV_REGISTER_COMPONENT(LevelButton)

}  // namespace kelvane
