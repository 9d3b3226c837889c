// The string tables every screen reads its texts from.
//
//   ConstantStrings   the current screens' table; follows the chosen language
//   ScreenTexts       the menus' and overlay's own captions (play, settings,
//                     music...); follows the language with it
//   Constant_Strings  the legacy screens' table, English only; it also carries
//                     the race timer's live minutes, seconds and hundredths
//   ConstantScript    texts derived from ConstantStrings, and the sound keys
//
// Entries are listed once below (name, English text, text before any
// language set is applied); the language sets are in language.h.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kelvane {

// ConstantStrings: X(name, English set, before any set). The last two have no
// entry in the language sets and keep their first text.
#define KELVANE_CONSTANT_STRINGS(X)                                                                  \
  X(SelectArea, "Select Area ", "Select Area ")                                                      \
  X(crashed, "Crashed ", "Crashed ")                                                                 \
  X(ParkedSuccessfully, "Parked Successfully ", "Parked Successfully ")                              \
  X(youLoose, "You Loose try again ", "You Loose try again ")                                        \
  X(TimeUp, "TimeUp ", "TimeUp ")                                                                    \
  X(LevelCompleted, "Level Completed ", "Level Completed ")                                          \
  X(Area, "Area ", "Area ")                                                                          \
  X(Level, "Level ", "Level ")                                                                       \
  X(TiltControl, " Tilt Control ", " Tilt Control ")                                                 \
  X(TouchControl, " Touch Control ", " Touch Control ")                                              \
  X(selectLevel, " Select Level ", " Select Level ")                                                 \
  X(HelpText_1, "Hold To Slow the Vehicle", "Hold To Slow the Vehicle")                              \
  X(HelpText_2, "Tilt Your Device To Steer Left And Right", "Tilt Your Device To Steer Left And Right") \
  X(HelpText_3, "Change Gare to Move Forward Or Reverse", "Change Gare to Move Forward Or Reverse")   \
  X(HelpText_4, "Touch Controls Help", "Touch Controls Help")                                        \
  X(HelpText_5, "Hold For Rear View", "Hold For Rear View")                                          \
  X(HelpText_6, "Tap To Jump", "Tap To Jump")                                                        \
  X(HelpText_7, "Touch button to steer left and right", "Touch button to steer left and right")      \
  X(Pause_String, "G a m e  P a u s e d", "G a m e  P a u s e d")                                    \
  X(GameOver, "G a m e    O v e r", "G a m e    O v e r")                                            \
  X(selectLanguage, "Select  Language", "Select  Language")                                          \
  X(BestTime, "Best Time ", "Best Time ")                                                            \
  X(TimeTaken, "Time Taken ", "Time Taken ")                                                         \
  X(WINNER, "Winner", "Winner")                                                                      \
  X(LOOSER, "-YOU LOSE-", "-YOU LOSE-")                                                              \
  X(FIRST_PLACE, "1st Place", "1st Place")                                                           \
  X(SECOND_PLACE, "2nd Place", "2nd Place")                                                          \
  X(THIRD_PLACE, "3rd Place", "3rd Place")                                                           \
  X(TRY_NEXT_TIME, "Try Again You can do it !", "Try Again You can do it !")                         \
  X(RETRY, "Retry", "Retry")                                                                         \
  X(RESUME, "Continue", "Continue")                                                                  \
  X(RESTART, "Restart", "Restart")                                                                   \
  X(NEXT_LEVEL, "Next Level", "Next Level")                                                          \
  X(MAIN_MENU, "Main Screen", "Main Screen")                                                         \
  X(PAUSED, "Paused", "Paused")                                                                      \
  X(SPEED, "Speed", "Speed")                                                                         \
  X(KM_HR, "km/hr", "km/hr")                                                                         \
  X(POSITION, "Pos", "Pos")                                                                          \
  X(LAP, "Lap", "Lap")                                                                               \
  X(TOUCH_TO_START, "Touch To Start", "Touch To Start")                                              \
  X(LEVEL_LOCKED, "Stage Locked!", "df: Level Locked!")                                              \
  X(COMPLETE_PREVIOUS, "Complete previous stages to \nunlock this stage.",                          \
    "df: Complete previous levels to unlock this level.")                                            \
  X(STAGE_UNREVEALED, "Stage Unrevealed!", "df: Stage Unrevealed!")                                  \
  X(UNLOCK_PREVIOUS, "Unlock previous stage to \nreveal this stage.",                               \
    "df: Complete previous levels to unlock this level.")                                            \
  X(TIME_TAKEN, "Time Taken", "df: Time Taken")                                                      \
  X(BEST_TIME, "Best Time", "df: Best Time")                                                         \
  X(PREVIOUS_BEST_TIME, "Previous Best Time", "df: Previous Best Time")                              \
  X(LAP_COUNT, "Lap Count", "df: Lap Count")                                                         \
  X(WRONG_WAY, "Wrong Way", "df: Wrong Way")                                                         \
  X(LOADING, "Loading", "df: Loading")                                                               \
  X(CRASH_COUNT, "Crash Count", "df: Crash Count")                                                   \
  X(OVERTAKE_COUNT, "Overtake Count", "df: Overtake Count")                                          \
  X(ENEMIES_CRASHED, "Enemies Crashed", "df: Enemies Crashed")                                       \
  X(NUMBER_ONE_DURATION, "Number One Duration", "df: Number One Duration")                           \
  X(SKID_DURATION, "Skid Duration", "df: Skid Duration")                                             \
  X(SEC, "Sec", "df: Sec")                                                                           \
  X(TOTAL_STATISTICS, "Total Statistics", "df: Total Statistics")

// The menus' and overlay's captions: X(name, English).
#define KELVANE_SCREEN_TEXTS(X)                                        \
  X(PLAY, "Play")                                                      \
  X(SETTINGS, "Settings")                                              \
  X(HELP, "Help")                                                      \
  X(STATISTICS, "Statistics")                                          \
  X(MUSIC, "Music")                                                    \
  X(EFFECTS, "Sound Effects")                                          \
  X(GHOSTS, "Ghost Rider")                                             \
  X(LANGUAGE, "Language")                                              \
  X(BACK, "Back")                                                      \
  X(HOME, "Home")                                                      \
  X(NEXT, "Next")                                                      \
  X(OK, "OK")                                                          \
  X(YOUWON, "You Won")                                                 \
  X(TIME, "Time")                                                      \
  X(LOCKED, "Locked.")                                                 \
  X(NEW_BEST, "New Best!")                                             \
  X(ALL_LEVELS_DONE, "Every level won!")                               \
  X(JUMP, "JUMP")                                                      \
  X(REAR, "REAR")                                                      \
  X(BRAKE, "BRAKE")                                                    \
  X(CRASHED_TITLE, "Crashed!")                                         \
  X(NOTICE, "Notice")                                                  \
  X(TIP_BRAKE_TURN, "Tip : Use brakes for sharp turn.")                \
  X(TIP_JUMP, "Tip : Jump over the hurdles.")                          \
  X(TIP_BRAKE_SPEED, "Tip : Use brakes to control Speed.")             \
  X(KNOCK_OUT, "knock Out")                                            \
  X(YOU_KNOCKED_OUT, "You Are Knocked Out")                            \
  X(OPPONENT_KNOCKED_OUT, "Opponent %d Knocked Out")                   \
  X(MODE_ONE_ON_ONE, "Head To Head")                                   \
  X(MODE_FIVE_RIDERS, "Multiplayer Rivalry")                           \
  X(MODE_KNOCK_OUT, "Survival Of The Fittest")                         \
  X(MODE_NITRO, "Nitro Craze")                                         \
  X(MODE_TIME_TRIAL, "Time Crunch")                                    \
  X(MODE_OBSTACLE_JUMP, "Hop Hurdles")                                 \
  X(HELP_TITLE, "How To Ride")                                         \
  X(HELP_THROTTLE, "The throttle is automatic")                        \
  X(HELP_PICKUPS, "Ride through boosts and time bonuses")              \
  X(HELP_KEYS, "Keys: arrows steer, Down brakes, Space jumps, P pauses")     \
  X(HELP_GOAL, "Finish in the top three to unlock the next level")   \
  X(CLASSIC_MENU, "Classic Menu")                                     \
  X(SAVE_NOTICE, "Progress is not being saved")

struct ConstantStrings {
#define KELVANE_DECLARE(name, english, initial) static inline std::string name = initial;
  KELVANE_CONSTANT_STRINGS(KELVANE_DECLARE)
#undef KELVANE_DECLARE
  static inline std::string Loading_Text = "Loading...";  // no language set changes it
  static inline std::string TimeBonus = "+5Sec";           // no language set changes it

  // Applies the language set `lang` (0..7) to this table and to ScreenTexts;
  // any other index changes nothing.
  static void setLanguageStrings(int lang);
  // Maps the stored device language tag to Constant_Init::SelectLanguage.
  static void setSystemLanguage();
  static void Reset();
};

struct ScreenTexts {
#define KELVANE_DECLARE(name, english) static inline std::string name = english;
  KELVANE_SCREEN_TEXTS(KELVANE_DECLARE)
#undef KELVANE_DECLARE
  static void Reset();
};

// The legacy screens' table: English texts, set once.
struct Constant_Strings {
  static inline std::string prodName = "Kelvane";
  static inline std::string WINNER = "Winner";
  static inline std::string YOUWON = "You Won";
  static inline std::string LOOSER = "-YOU LOSE-";
  static inline std::string FIRST_PLACE = "1st Place";
  static inline std::string SECOND_PLACE = "2nd Place";
  static inline std::string THIRD_PLACE = "3rd Place";
  static inline std::string TRY_NEXT_TIME = "Try Again You can do it !";
  static inline std::string RETRY = "Retry";
  static inline std::string RESUME = "Continue";
  static inline std::string RESTART = "Restart";
  static inline std::string NEXT_LEVEL = "Next Level";
  static inline std::string MAIN_MENU = "Main Screen";
  static inline std::string PAUSED = "Paused";
  static inline std::string SPEED = "Speed";
  static inline std::string KM_HR = "km/hr";
  static inline std::string POSITION = "Pos";
  static inline std::string LAP = "Lap";
  static inline std::string TOUCH_TO_START = "Touch To Start";
  // The race timer's values (whole numbers as text; empty before a timed race).
  static inline std::string MINS;
  static inline std::string SECS;
  static inline std::string MONOSECS;
  static inline std::string HELP1_TEXT = "Touch Left Arrow to Steer your car Left";
  static inline std::string HELP2_TEXT = "Touch Right Arrow to Steer  your car Right";
  static inline std::string HELP3_TEXT = "Touch Down Arrow to take reverse or break.";
  static inline std::string HELP4_TEXT = "Touch Power Button to Boost your car's speed.";
  static inline std::string HELP1_TILT_TEXT = "Tilt your phone left to Steer your car Left";
  static inline std::string HELP2_TILT_TEXT = "Tilt your phone right to Steer  your car Right";
  static inline std::string LOADING_TEXT = "Loading.......";
  static inline std::string START_TEXT = "Start";
  static inline std::string OPTIONS_TEXT = "Controls";
  static inline std::string HELP_TEXT = "Help";
  static inline std::string MOREAPPS_TEXT = "MORE Application";
  static inline std::string SELECTCAR_TEXT = "Select Your Car:";
  static inline std::string SELECTLANG_TEXT = "Select Language:";
  static inline std::string SELECTTRACK_TEXT = "Select a Track";
  static inline std::string TOUCHTOSTART_TEXT = "Touch Screen to Start";
  static inline std::string TRACK1_TEXT = "TRACK";
  static inline std::string LANGUAGE_TEXT = "Language";
  static inline std::string SOUND_ON_OFF = "Sound";
  static inline std::string TILTCONTROLS_TEXT = "TILT CONTROLS";
  static inline std::string TOUCHCONTROLS_TEXT = "TOUCH CONTROLS";
  static inline std::string NEXT_TEXT = "Next";

  // The legacy screens' entry points: they fill ConstantStrings, as the
  // current screens' do, and leave this table as it is.
  static void setLanguageStrings(int lang);
  // Maps the stored device language tag to Constant_Init::selectedLang.
  static void setSystemLanguage();
  static void Reset();
};

// Texts derived from ConstantStrings, and the per-scene sound player's keys.
struct ConstantScript {
  static inline std::array<std::string, 4> Texts{" Level Completed ", " TimeUp ", " G a m e    O v e r",
                                                 " G a m e  P a u s e d"};
  static inline std::array<std::string, 2> TextsA{" Crashed ", " Parked Successfully "};
  static constexpr int HIT = 1, CLICKBUTTON = 2, ENGINEPOWERDOWN = 3, ENGINESTART = 4;
  // Rebuilds Texts and TextsA from ConstantStrings.
  static void Rebuild();
};

// The live text of an entry of ConstantStrings or ScreenTexts by name; null
// for an unknown name.
const std::string* FindText(std::string_view name);

}  // namespace kelvane
