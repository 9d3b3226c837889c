// Every holder of the game's process-wide state goes back to its start-up
// values on ResetGameState(): each field is scribbled on, the game state is
// reset, and each must read its initial value again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/state/audio_state.h"
#include "game/state/car_user_control_state.h"
#include "game/state/constant_init.h"
#include "game/state/game_state.h"
#include "game/state/knock_out_state.h"
#include "game/state/monitor_state.h"
#include "game/state/race_state.h"
#include "game/state/screen_state.h"
#include "game/state/services_state.h"
#include "game/state/settings_state.h"
#include "game/state/statistics_state.h"
#include "game/state/texts_state.h"

namespace kvtest {
namespace {

using namespace kelvane;

// One field's check, built by PROBE or EVENT. The lambdas capture nothing and name the static
// field itself, so each call works on the live global and not on a copy taken when the table was
// built. PROBE(Constant_Init::lapCount, 4, 1), for example, gives a scribble that stores 4 and an
// initial that returns lapCount == 1.
struct Probe {
  // The field's spelling, turned into text by the macro's # operator; used only in failure
  // messages. Inside the ENTRY lists the entry's name is put in first, so the text reads
  // "ConstantStringsTable::TimeBonus" and not "ConstantStringsTable::name".
  std::string field;
  // Must leave the field unequal to its start value, or the check between scribbling and reset
  // fails. For an event it adds a subscriber instead of assigning, so what counts there is that
  // count() moves away from its start.
  std::function<void()> scribble;
  // Compares with plain ==, floats included. No tolerance is needed, since the reset is expected
  // to put back the same constant and not a computed value. For an event only the number of
  // callbacks is compared, not which ones they are.
  std::function<bool()> initial;
};
// The probes of one state struct. The name is a string literal, so the pointer stays valid without
// being owned; it heads the message when a field fails to come back after the reset.
struct Holder {
  const char* name;
  std::vector<Probe> fields;
};

// A field, a value unlike its initial one, and the initial value.
#define PROBE(field, scribbled, start) \
  Probe { #field, [] { field = scribbled; }, [] { return field == start; } }

// An event: a subscriber added; at start-up it holds its no-op callback only (`start` callbacks).
#define EVENT(event, start) \
  Probe { #event, [] { event.Subscribe([](auto...) {}); }, [] { return event.count() == start; } }

// Pointers only need to differ from null; none is followed.
template <class T>
T* Fake() {
  // A non-null address that is a multiple of the strictest standard alignment: where that is 16,
  // the address is 256. The alignment is taken from max_align_t and not from T, so T may be a type
  // that is only forward-declared here. The globals hold these addresses until ResetGameState()
  // runs, so the reset has to overwrite such pointers without following or deleting them.
  return reinterpret_cast<T*>(alignof(std::max_align_t) * 16);
}

// At namespace scope, so the captureless lambdas of PROBE can name it. The single 0 fills all
// three components.
const kv::Vec3 kZero3{0};
// All four components are zero, which is not the identity rotation: a reset that put the identity
// here would fail the test. Having a name also keeps the commas of the braces out of the PROBE
// arguments, where they would be taken as separators.
const kv::Quat kZeroQ{0, 0, 0, 0};

// The string tables, every entry of their lists.
std::vector<Probe> ConstantStringsProbes() {
  // The list macro calls ENTRY once for each string it holds, so a string added to the list gets
  // its probe with no change here. This list has three columns, and the start value is the third,
  // not the English text. ENTRY's body ends in a comma, which lets the two hand-written probes
  // follow on directly; those two fields need their own lines because their start values are
  // spelled out here and not taken from the list.
  std::vector<Probe> p = {
#define ENTRY(name, english, initial) PROBE(ConstantStringsTable::name, std::string("~"), std::string(initial)),
      KELVANE_CONSTANT_STRINGS(ENTRY)
#undef ENTRY
      PROBE(ConstantStringsTable::Loading_Text, std::string("~"), std::string("Loading...")),
      PROBE(ConstantStringsTable::TimeBonus, std::string("~"), std::string("+5Sec"))};
  return p;
}
// This list has only two columns, and the English text is itself the start value. ENTRY is
// therefore defined anew with two parameters, which is why each function removes its own
// definition after use.
std::vector<Probe> ScreenTextsProbes() {
  return {
#define ENTRY(name, english) PROBE(ScreenTexts::name, std::string("~"), std::string(english)),
      KELVANE_SCREEN_TEXTS(ENTRY)
#undef ENTRY
  };
}
// Probes Constant_StringsTable, with the underscore, which is a different struct from the
// ConstantStringsTable above. Here too the start value is the English text.
std::vector<Probe> LegacyStringsProbes() {
  return {
#define ENTRY(name, english) PROBE(Constant_StringsTable::name, std::string("~"), std::string(english)),
      KELVANE_LEGACY_STRINGS(ENTRY)
#undef ENTRY
  };
}

// Building the table touches no game state; the fields are written and read only when a probe's
// functions are called. Apart from the string lists the table is kept by hand, so a new static
// field is tested only once it has a line here. Its start value has to match what the reset
// restores, which is not always zero: playerPosition starts at 5, selectedColor at 3 and
// timeEnable at true, so timeEnable is scribbled with false.
std::vector<Holder> Holders() {
  // Array and vector values stand in an extra pair of parentheses because the preprocessor splits
  // macro arguments at each comma that is not inside round brackets; braces and angle brackets do
  // not protect one. Without them, std::array<float, 4>{1, 2, 3, 4} would reach PROBE as five
  // arguments. The number given to EVENT is the callback count at start-up: 1 where a no-op is
  // already subscribed, 0 for OnContinueAdRewarded, which starts with none.
  return {
      {"Constant_Init",
       {PROBE(Constant_Init::lapCount, 4, 1), PROBE(Constant_Init::noOfLaps, 3, 1),
        PROBE(Constant_Init::playerPosition, 2, 5), PROBE(Constant_Init::noOfCars, 2, 5),
        PROBE(Constant_Init::playerDistanceCrossed, 12.5f, 0.0f),
        PROBE(Constant_Init::cPlayerDistanceCrossed, (std::array<float, 4>{1, 2, 3, 4}), (std::array<float, 4>{})),
        PROBE(Constant_Init::gameState, GameState::kCrashed, GameState::kNotStarted),
        PROBE(Constant_Init::gamePaused, true, false), PROBE(Constant_Init::inputxacceleration, 0.5f, 1.0f),
        PROBE(Constant_Init::TotalTrackLength, 900.0f, 0.0f), PROBE(Constant_Init::selectedColor, 1, 3),
        PROBE(Constant_Init::selectedLang, 6, 0), PROBE(Constant_Init::inputYacceleration, 0.3f, 0.0f),
        PROBE(Constant_Init::positiontrackerlength, 10, 300), PROBE(Constant_Init::noOfLevels, 30, 8),
        PROBE(Constant_Init::maxNoOfLapCount, 2, 6), PROBE(Constant_Init::IsTouchControls, true, false),
        PROBE(Constant_Init::playerCarSpeed, 210, 0), PROBE(Constant_Init::selectedCharacter, 2, 0),
        PROBE(Constant_Init::accelerationSign, 1, -1), PROBE(Constant_Init::SoundOffOn, 1, 0),
        PROBE(Constant_Init::LevelSelection, 6, 1), PROBE(Constant_Init::SelectLanguage, 3, 0),
        PROBE(Constant_Init::checkCount, 2, 0), PROBE(Constant_Init::checkPointCount, 2, 0),
        PROBE(Constant_Init::knockOut, true, false),
        PROBE(Constant_Init::knockedOutCarName, std::string("Rider 3"), std::string())}},
      {"RaceRules",
       {PROBE(RaceRules::totalOpponent, 4, 0), PROBE(RaceRules::knouckOutOpponent, 2, 0),
        PROBE(RaceRules::levelFinishedPointNum, 3, 0), PROBE(RaceRules::oneOnOn_Flag, OneOnOne::kLossApplied, 0),
        PROBE(RaceRules::isOneOnOneRace, true, false), PROBE(RaceRules::isKnockOut, true, false),
        PROBE(RaceRules::noOfOppReached, 3, 0), PROBE(RaceRules::plrReached, true, false)}},
      {"KnockOutState",
       {PROBE(KnockOutState::arrivals, (std::vector<std::vector<int32_t>>{{-1, 0}}), (std::vector<std::vector<int32_t>>{})),
        PROBE(KnockOutState::volumes, (std::vector<std::string>{"KO_1"}), (std::vector<std::string>{})),
        PROBE(KnockOutState::reached, (std::array<int32_t, 5>{1, 1, 0, 0, 0}), (std::array<int32_t, 5>{}))}},
      {"CarUserControlState",
       {PROBE(CarUserControlState::mobileInputFlag, true, false), PROBE(CarUserControlState::breakFlag, true, false)}},
      {"TimeScriptState",
       {PROBE(TimeScriptState::showAddedTime, true, false), PROBE(TimeScriptState::increaseTime, true, false)}},
      {"TimeGUIState", {PROBE(TimeGUIState::timeEnable, false, true)}},
      {"JumpGUIState", {PROBE(JumpGUIState::jumpEnable, false, true)}},
      {"HitWayPointState", {PROBE(HitWayPointState::OnWay, true, false)}},
      {"VehicleSelectionState", {PROBE(VehicleSelectionState::totalCars, 5, 0)}},
      {"HitWallsState",
       {PROBE(HitWallsState::instance, Fake<HitWalls>(), nullptr), PROBE(HitWallsState::crashSounds, true, false)}},
      {"DummyState", {PROBE(DummyState::playerGotHit, true, false)}},
      {"RespawnPlayerState", {PROBE(RespawnPlayerState::instance, Fake<RespawnPlayer>(), nullptr)}},
      {"AnimationPlayingState",
       {PROBE(AnimationPlayingState::startMainCam, true, false), PROBE(AnimationPlayingState::signal1, true, false),
        PROBE(AnimationPlayingState::signal2, true, false), PROBE(AnimationPlayingState::wmult, 1.5f, 0.0f),
        PROBE(AnimationPlayingState::hmult, 1.5f, 0.0f)}},
      {"PlayerJumpState",
       {PROBE(PlayerJumpState::jumpFlag, true, false), PROBE(PlayerJumpState::jumpCondition, true, false),
        PROBE(PlayerJumpState::jumpButton, true, false), PROBE(PlayerJumpState::isJumped, 2, 0)}},
      {"CameraControlState", {PROBE(CameraControlState::backCam, true, false)}},
      {"NewFeaturesState", {PROBE(NewFeaturesState::delegateObj, Fake<NewFeatures>(), nullptr)}},
      {"ScreenStatus",
       {PROBE(ScreenStatus::isCreated, true, false), PROBE(ScreenStatus::delegateObject, Fake<Monitor>(), nullptr),
        PROBE(ScreenStatus::alertStatus, AlertStatus::kSecondUp, AlertStatus::kNone),
        PROBE(ScreenStatus::gameStatus, GameStatus::kPaused, GameStatus::kIdle),
        PROBE(ScreenStatus::responseHeading, std::string("Crashed"), std::string()),
        PROBE(ScreenStatus::responseDescription, std::string("Tap to go on"), std::string()),
        PROBE(ScreenStatus::arrangedPos, (std::array<float, 5>{0, 40, 80, 120, 0}), (std::array<float, 5>{})),
        PROBE(ScreenStatus::backCam, true, false), PROBE(ScreenStatus::playEffect, 2, 0)}},
      {"ParticlePoses",
       {PROBE(ParticlePoses::particlePosition, kv::Vec3(1, 2, 3), kZero3),
        PROBE(ParticlePoses::particleRotation, kv::Quat(1, 0, 0, 0), kZeroQ),
        PROBE(ParticlePoses::particlePosition_l, kv::Vec3(1, 2, 3), kZero3),
        PROBE(ParticlePoses::particlePosition_r, kv::Vec3(1, 2, 3), kZero3),
        PROBE(ParticlePoses::particleRotation_l, kv::Quat(1, 0, 0, 0), kZeroQ),
        PROBE(ParticlePoses::particleRotation_r, kv::Quat(1, 0, 0, 0), kZeroQ)}},
      {"RaceStatistics",
       {PROBE(RaceStatistics::prevTimeTaken, 5000, 0), PROBE(RaceStatistics::timeTaken, 5792, 0),
        PROBE(RaceStatistics::skidTime, 2.5f, 0.0f), PROBE(RaceStatistics::numberOneTime, 9.0f, 0.0f),
        PROBE(RaceStatistics::overtakeCount, 3, 0), PROBE(RaceStatistics::currentOvertakesCount, 3, 0),
        PROBE(RaceStatistics::currentEnemiesCrashCount, 1, 0),
        PROBE(RaceStatistics::currentNumberOneSecondsCount, 9000, 0),
        PROBE(RaceStatistics::currentSkidSecondsCount, 2500, 0), PROBE(RaceStatistics::currentCrashCount, 2, 0)}},
      {"SettingsState",
       {PROBE(SettingsState::lapCount, 3, 0), PROBE(SettingsState::isEffectsOn, 2, 0),
        PROBE(SettingsState::isMusicOn, 1, 0)}},
      {"ButtonListenerState",
       {PROBE(ButtonListenerState::heldStatus, 1, 0), PROBE(ButtonListenerState::globalHeldStatus, 1, 0),
        PROBE(ButtonListenerState::isSomeoneSelected, 1, 0)}},
      {"KitButtonListenerState",
       {PROBE(KitButtonListenerState::heldStatus, 1, 0), PROBE(KitButtonListenerState::globalHeldStatus, 1, 0),
        PROBE(KitButtonListenerState::isSomeoneSelected, 1, 0)}},
      {"AkButtonListenerState",
       {PROBE(AkButtonListenerState::heldStatus, 1, 0), PROBE(AkButtonListenerState::globalHeldStatus, 1, 0),
        PROBE(AkButtonListenerState::isSomeoneSelected, 1, 0)}},
      {"AdjustGUIState", {PROBE(AdjustGUIState::wmult, 2.0f, 0.0f), PROBE(AdjustGUIState::hmult, 2.0f, 0.0f)}},
      {"SelectAeraScriptState", {PROBE(SelectAeraScriptState::selectedArea, 3, 1)}},
      {"LevelOpeningScriptState",
       {PROBE(LevelOpeningScriptState::setvalue, 8, 0), PROBE(LevelOpeningScriptState::Level, 9, 1)}},
      {"ChangeSceneState", {PROBE(ChangeSceneState::sceneNumber, 2, 5)}},
      {"HelpScreenState", {PROBE(HelpScreenState::shownThisRun, true, false)}},
      {"FlowViewState",
       {PROBE(FlowViewState::instance, Fake<FlowView>(), nullptr),
        PROBE(FlowViewState::LockingArray, (std::vector<int32_t>{-1, 1}), (std::vector<int32_t>{}))}},
      {"FirstScreenState",
       {PROBE(FirstScreenState::isFirstTime, false, true), PROBE(FirstScreenState::selectedLevel, 4, 0),
        PROBE(FirstScreenState::levelnamearray, (std::vector<std::string>{"level9"}),
              (std::vector<std::string>{"level1", "level2", "level3", "level4", "level5", "level6", "level7", "level8"})),
        PROBE(FirstScreenState::moreAppURL, (std::vector<std::string>{"store://app"}), (std::vector<std::string>{})),
        PROBE(FirstScreenState::instance, Fake<firstscreenbuttonlistner>(), nullptr)}},
      {"MusicPlayingScriptState",
       {PROBE(MusicPlayingScriptState::source, Fake<kv::AudioSource>(), nullptr),
        PROBE(MusicPlayingScriptState::delegate, Fake<MusicPlayingScript>(), nullptr),
        PROBE(MusicPlayingScriptState::isCreated, true, false),
        PROBE(MusicPlayingScriptState::targetMusicFlag, std::string("game"), std::string()),
        PROBE(MusicPlayingScriptState::currentMusicFlag, std::string("menu"), std::string())}},
      {"AudioControllingScriptState",
       {PROBE(AudioControllingScriptState::audioControlling, Fake<AudioControllingScript>(), nullptr)}},
      {"JCBridgeState",
       {EVENT(JCBridgeState::OnLaunchAdInterstitial, 1), EVENT(JCBridgeState::OnLaunchRewardVideoAd, 1),
        EVENT(JCBridgeState::OnHideBannerAd, 1), EVENT(JCBridgeState::OnShowBannerAd, 1),
        EVENT(JCBridgeState::OnLevelCompleted, 1), EVENT(JCBridgeState::OnContinueAdRewarded, 0),
        PROBE(JCBridgeState::lbNumber, 2, 0), PROBE(JCBridgeState::lbScore, 900, 0),
        PROBE(JCBridgeState::lbLaunch, true, false), PROBE(JCBridgeState::achLaunch, true, false),
        PROBE(JCBridgeState::interstitialLaunch, true, false), PROBE(JCBridgeState::rewardvideoAdLaunched, true, false),
        PROBE(JCBridgeState::isVideoWatched, 1, 0), PROBE(JCBridgeState::rewardFlag, 1, 0),
        PROBE(JCBridgeState::rewardVideoStatus, RewardVideoStatus::giveReward, RewardVideoStatus::none),
        PROBE(JCBridgeState::isCrashed, 1, 0), PROBE(JCBridgeState::freshLevelUnlocked, 1, 0),
        PROBE(JCBridgeState::selectedBike, 2, 0)}},
      {"GoogleMobileAdsHandlerState",
       {PROBE(GoogleMobileAdsHandlerState::instance, Fake<GoogleMobileAdsHandler>(), nullptr),
        EVENT(GoogleMobileAdsHandlerState::OnRewardVideoClosed, 1),
        EVENT(GoogleMobileAdsHandlerState::OnInterstatialAdClosed, 1)}},
      {"InstantiateAdState", {PROBE(InstantiateAdState::Ad_exist_flag, true, false)}},
      {"GameAnalyticsHelperState", {PROBE(GameAnalyticsHelperState::oneTimeFlagForLevel, true, false)}},
      {"AppPromoCanvasState", {PROBE(AppPromoCanvasState::instance, Fake<AppPromoCanvas>(), nullptr)}},
      {"AppPromoTransformState",
       {PROBE(AppPromoTransformState::ShowAdNumber, 0, 2),
        PROBE(AppPromoTransformState::appPromoFramesStatic,
              (std::array<AppPromoFrame*, 3>{Fake<AppPromoFrame>(), nullptr, nullptr}), (std::array<AppPromoFrame*, 3>{})),
        PROBE(AppPromoTransformState::instance, Fake<AppPromoTransform>(), nullptr),
        PROBE(AppPromoTransformState::appPromoCanvas, Fake<AppPromoCanvas>(), nullptr),
        PROBE(AppPromoTransformState::framePosition, Fake<kv::Transform>(), nullptr),
        PROBE(AppPromoTransformState::width, 300.0f, 0.0f), PROBE(AppPromoTransformState::height, 150.0f, 0.0f),
        PROBE(AppPromoTransformState::isAppAndroid, false, true),
        PROBE(AppPromoTransformState::AppIDStatic, std::string("app-7"), std::string()),
        PROBE(AppPromoTransformState::changeAdAfterSecondsStatic, 9, 6),
        PROBE(AppPromoTransformState::delayBetweenAdSecondsStatic, 3, 0),
        PROBE(AppPromoTransformState::DeletePrefsStatic, true, false),
        PROBE(AppPromoTransformState::isAdActive, false, true),
        PROBE(AppPromoTransformState::isAdReadyStatic, true, false),
        PROBE(AppPromoTransformState::hideAfterAdReady, true, false)}},
      {"AppPromoButtonState",
       {PROBE(AppPromoButtonState::splittedAppIDsArray, (std::vector<std::string>{"a", "b"}), (std::vector<std::string>{})),
        EVENT(AppPromoButtonState::adReadyEvent, 1),
        PROBE(AppPromoButtonState::IsDeviceRegistered, std::string("IsDeviceRegisteredapp-7"), std::string())}},
      {"ConstantStringsTable", ConstantStringsProbes()},
      {"ScreenTexts", ScreenTextsProbes()},
      {"Constant_StringsTable", LegacyStringsProbes()},
      {"ConstantScript",
       {PROBE(ConstantScript::Texts, (std::array<std::string, 4>{"a", "b", "c", "d"}),
              (std::array<std::string, 4>{" Level Completed ", " TimeUp ", " G a m e    O v e r", " G a m e  P a u s e d"})),
        PROBE(ConstantScript::TextsA, (std::array<std::string, 2>{"a", "b"}),
              (std::array<std::string, 2>{" Crashed ", " Parked Successfully "}))}},
      {"legacy::TextsState",
       {PROBE(legacy::TextsState::texts.START_TEXT, std::string("Los"), std::string()),
        PROBE(legacy::TextsState::texts.BACK, std::string("Zurück"), std::string("Back")),
        PROBE(legacy::TextsState::language, 2, 0), PROBE(legacy::TextsState::seenVersion, 4, -1)}},
  };
}

// Works in three passes over the same table: scribble on everything, check that it took, then
// reset once and check again. With lapCount the field goes from 4, where initial() is false, to 1,
// where it is true. A field the reset leaves out stays at its scribbled value and is reported with
// its holder's name. No world is created, so no game code runs while the globals hold the made-up
// values.
TEST(GameStateReset, PutsEveryHolderBackToItsStartUpValues) {
  const std::vector<Holder> holders = Holders();
  // Every field is scribbled on before the first check, so the one reset below has to restore them
  // all together. If two probes named the same storage, the later scribble would win.
  for (const Holder& h : holders)
    for (const Probe& p : h.fields) p.scribble();
  // Guards the table itself: a probe whose scribbled value equals its start value would pass the
  // last loop even if the reset never touched the field. The checks are EXPECT and not ASSERT, so
  // each bad field is listed and the reset below is still reached.
  for (const Holder& h : holders)
    for (const Probe& p : h.fields) EXPECT_FALSE(p.initial()) << p.field << " was not scribbled on";
  // Must come after both loops above. It also clears the fake pointers, which later tests in the
  // same process could otherwise follow.
  ResetGameState();
  // Reads the fields through the same probes as before, so a pass here means the value really
  // changed between the two loops.
  for (const Holder& h : holders)
    for (const Probe& p : h.fields) EXPECT_TRUE(p.initial()) << h.name << ": " << p.field << " kept its race value";
}

// The monitor's facade reads the very fields its concerns hold.
TEST(GameStateReset, MonitorStateIsTheSplitHoldersUnderOneName) {
  // Starts from known values, whatever an earlier test in the process has left behind.
  ResetGameState();
  // One field from each of four holders is written under the holder's own name, with a value other
  // than its start value.
  ScreenStatus::gameStatus = GameStatus::kWon;
  RaceStatistics::timeTaken = 4200;
  RaceRules::isKnockOut = true;
  SettingsState::isMusicOn = 2;
  // Reads the same four fields back through MonitorState. If it kept copies of its own, timeTaken
  // would still read 0 here and not 4200, and isMusicOn 0 and not 2. Only this direction is
  // tested: written through the holder, read through the facade.
  EXPECT_EQ(MonitorState::gameStatus, GameStatus::kWon);
  EXPECT_EQ(MonitorState::timeTaken, 4200);
  EXPECT_TRUE(MonitorState::isKnockOut);
  EXPECT_EQ(MonitorState::isMusicOn, 2);
  // Leaves the start-up values for the next test in the process. The checks above do not end the
  // test when they fail, so this line is reached either way.
  ResetGameState();
}

}  // namespace
}  // namespace kvtest
