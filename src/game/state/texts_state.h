// The game's string tables as process-wide state: the current screens'
// table (follows the chosen language), the menus' captions, the legacy
// screens' table, the texts derived from them and the classic screens'
// copy. The localization folder picks and applies languages on them; the
// lists below are the one place their entries and start-up texts are named.
#pragma once

#include <array>
#include <string>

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

// The legacy screens' table: X(name, English text). MINS, SECS and MONOSECS
// carry the race timer's values (whole numbers as text; empty before a timed race).
#define KELVANE_LEGACY_STRINGS(X) \
  X(prodName, "Kelvane")                                                \
  X(WINNER, "Winner")                                                   \
  X(YOUWON, "You Won")                                                  \
  X(LOOSER, "-YOU LOSE-")                                               \
  X(FIRST_PLACE, "1st Place")                                           \
  X(SECOND_PLACE, "2nd Place")                                          \
  X(THIRD_PLACE, "3rd Place")                                           \
  X(TRY_NEXT_TIME, "Try Again You can do it !")                         \
  X(RETRY, "Retry")                                                     \
  X(RESUME, "Continue")                                                 \
  X(RESTART, "Restart")                                                 \
  X(NEXT_LEVEL, "Next Level")                                           \
  X(MAIN_MENU, "Main Screen")                                           \
  X(PAUSED, "Paused")                                                   \
  X(SPEED, "Speed")                                                     \
  X(KM_HR, "km/hr")                                                     \
  X(POSITION, "Pos")                                                    \
  X(LAP, "Lap")                                                         \
  X(TOUCH_TO_START, "Touch To Start")                                   \
  X(MINS, "")                                                           \
  X(SECS, "")                                                           \
  X(MONOSECS, "")                                                       \
  X(HELP1_TEXT, "Touch Left Arrow to Steer your car Left")              \
  X(HELP2_TEXT, "Touch Right Arrow to Steer  your car Right")           \
  X(HELP3_TEXT, "Touch Down Arrow to take reverse or break.")           \
  X(HELP4_TEXT, "Touch Power Button to Boost your car's speed.")        \
  X(HELP1_TILT_TEXT, "Tilt your phone left to Steer your car Left")     \
  X(HELP2_TILT_TEXT, "Tilt your phone right to Steer  your car Right")  \
  X(LOADING_TEXT, "Loading.......")                                     \
  X(START_TEXT, "Start")                                                \
  X(OPTIONS_TEXT, "Controls")                                           \
  X(HELP_TEXT, "Help")                                                  \
  X(MOREAPPS_TEXT, "MORE Application")                                  \
  X(SELECTCAR_TEXT, "Select Your Car:")                                 \
  X(SELECTLANG_TEXT, "Select Language:")                                \
  X(SELECTTRACK_TEXT, "Select a Track")                                 \
  X(TOUCHTOSTART_TEXT, "Touch Screen to Start")                         \
  X(TRACK1_TEXT, "TRACK")                                               \
  X(LANGUAGE_TEXT, "Language")                                          \
  X(SOUND_ON_OFF, "Sound")                                              \
  X(TILTCONTROLS_TEXT, "TILT CONTROLS")                                 \
  X(TOUCHCONTROLS_TEXT, "TOUCH CONTROLS")                               \
  X(NEXT_TEXT, "Next")

// ConstantStrings' entries (ConstantStrings derives from this).
struct ConstantStringsTable {
// Turns each row of the list into one string member that starts with the row's third text. The
// second text, the English set's, goes unused here, but its parameter has to stay because the list
// passes three arguments. The difference shows in the later rows: LEVEL_LOCKED starts as "df:
// Level Locked!" while its English text is "Stage Locked!", whereas PAUSED is "Paused" in both
// columns. A text that still carries the "df: " mark is therefore the start-up one, not the
// English one.
#define KELVANE_DECLARE(name, english, initial) static inline std::string name = initial;
  // Static inline members give the whole program a single copy of each string, with no separate
  // definition in a source file. ConstantStrings, which derives from this table, reaches the same
  // strings and not copies, so a text written through either name is seen through both. Access is
  // by name, so moving a row changes nothing for readers. Renaming or removing one breaks the code
  // that uses the name, while Reset follows along because it expands the same list.
  KELVANE_CONSTANT_STRINGS(KELVANE_DECLARE)
#undef KELVANE_DECLARE
  static inline std::string Loading_Text = "Loading...";  // no language set changes it
  // Stands outside the list, as Loading_Text does, so the list expansion in Reset reaches neither:
  // Reset assigns both by hand from its own literals. A new wording has to be entered there too,
  // or the first Reset would bring the old one back. The 5 is part of the text and is not computed
  // from the bonus, so another bonus length needs another text.
  static inline std::string TimeBonus = "+5Sec";           // no language set changes it
  // Every entry back to its text before any language set, ScreenTexts and
  // ConstantScript with them.
  static void Reset();
};

// These captions have no separate start-up column: they begin in English, and Reset takes them
// back to English. ConstantStringsTable::Reset calls this table's Reset as well, so resetting that
// table also undoes a language applied to the captions. Calling Reset on this struct alone leaves
// the other tables as they are.
struct ScreenTexts {
// Takes two parameters because the rows of this list have two. The macro of the same name above
// takes three, and undefining it after use is what lets the name be defined anew with another
// shape; a three-parameter macro would not compile with this list. Commas inside a caption, as in
// HELP_KEYS, do not count as separators, since the preprocessor never splits a quoted string, so
// that row still passes exactly two arguments.
#define KELVANE_DECLARE(name, english) static inline std::string name = english;
  // Stores each caption exactly as written. OPPONENT_KNOCKED_OUT keeps its %d, so it is a pattern
  // with a place for a number and not a finished sentence; nothing in this table fills it in, and
  // a translated text must keep the marker if the number is to appear.
  KELVANE_SCREEN_TEXTS(KELVANE_DECLARE)
#undef KELVANE_DECLARE
  static void Reset();
};

// Constant_Strings' entries (Constant_Strings derives from this).
struct Constant_StringsTable {
// Several names, such as WINNER, PAUSED and LAP, also exist in ConstantStringsTable. The struct
// scope keeps them apart: they are separate strings that happen to start with equal text, so
// writing PAUSED here leaves the other PAUSED alone, and a change of wording has to be made in
// both lists. ConstantStringsTable::Reset does not reach this table; ResetTextsState resets the
// two one after the other.
#define KELVANE_DECLARE(name, english) static inline std::string name = english;
  // MINS, SECS and MONOSECS become ordinary strings beside the captions, so Reset overwrites the
  // race timer's values along with the wording. If SECS holds "42", a Reset loses it, and no copy
  // is kept in this table. A time that must outlive a reset has to be saved first.
  KELVANE_LEGACY_STRINGS(KELVANE_DECLARE)
#undef KELVANE_DECLARE
  static void Reset();
};

// Texts derived from ConstantStrings, and the per-scene sound player's keys.
struct ConstantScript {
  // Written as literals, so the start-up texts do not depend on the ConstantStringsTable strings
  // being built first. They have to equal what Rebuild makes, a space plus the entry: "TimeUp "
  // becomes " TimeUp ". Position is the only key: 0 is level completed, 1 time up, 2 game over and
  // 3 paused, and Rebuild fills the same order. These are copies, so after one of the source
  // entries changes, the old text stays here until Rebuild runs.
  static inline std::array<std::string, 4> Texts{" Level Completed ", " TimeUp ", " G a m e    O v e r",
                                                 " G a m e  P a u s e d"};
  // Position 0 is the crash text and 1 the parking text. Only the leading space is added; the
  // trailing one belongs to the source entry, so "Crashed " becomes " Crashed ". Rebuild assigns
  // new contents to the strings, so a c_str() pointer taken from one of them earlier must not be
  // used afterwards.
  static inline std::array<std::string, 2> TextsA{" Crashed ", " Parked Successfully "};
  // Compile-time constants, not state, so no Reset touches them. The numbering starts at 1, which
  // makes them unfit as positions in Texts, whose four entries are 0 to 3: ENGINESTART, 4, would
  // lie just past the end. The values have to stay distinct, since two equal keys could not be
  // told apart.
  static constexpr int HIT = 1, CLICKBUTTON = 2, ENGINEPOWERDOWN = 3, ENGINESTART = 4;
  // Rebuilds Texts and TextsA from ConstantStrings.
  static void Rebuild();
};

namespace legacy {

// The classic screens' texts: the legacy table's entries (the classic main
// menu), the classic screens' own captions and the few entries of the
// current table they share.
struct Texts {
  // Classic main menu (legacy table).
  std::string HELP1_TEXT, HELP2_TEXT, HELP3_TEXT, HELP1_TILT_TEXT, HELP2_TILT_TEXT, LOADING_TEXT, START_TEXT,
      HELP_TEXT, MOREAPPS_TEXT, SELECTCAR_TEXT, SELECTLANG_TEXT, SELECTTRACK_TEXT, TRACK1_TEXT, LANGUAGE_TEXT,
      SOUND_ON_OFF, NEXT_TEXT, LAP, TOUCHTOSTART_TEXT;
  // Captions of the classic screens' own extra buttons.
  std::string BIKE_COLOUR = "Bike", RIDER_COLOUR = "Rider", AREAS = "Areas", COVERS = "Covers", BACK = "Back",
              STORE = "Store", TAP_TO_CONTINUE = "Tap to continue";
  // Shared with the current screens.
  std::string Level, SelectArea, Area, Loading_Text, selectLanguage, HelpText_1, HelpText_2, HelpText_5, HelpText_6;
};

// The classic screens' copy of the texts, in the language applied last.
struct TextsState {
  // Holds strings by value, so a change to one of the tables does not show here until the copy is
  // filled again. Before the first fill only the captions from BIKE_COLOUR to TAP_TO_CONTINUE have
  // text, from their own initializers; the other members are empty.
  static inline Texts texts;
  // Describes the contents of texts together with seenVersion, so the three belong together:
  // changing this number alone translates nothing and would mislabel the strings already held.
  static inline int language = 0;
  // Starts at -1, which no version counted upward from 0 can equal, so a comparison with such a
  // version finds the copy out of date before its first fill. After a fill at version 3, the
  // stored 3 matches until the version moves on to 4.
  static inline int seenVersion = -1;  // the language version the texts were filled at
  // Copies nothing from the tables, so it does not matter to this step that ResetTextsState
  // restores them first. It leaves the copy unfilled rather than filled with English: the entries
  // that come from the tables need a new fill before they have text to show.
  static void Reset() {
    // Assigning a fresh Texts does two things at once: the classic screens' own captions return to
    // "Bike", "Rider" and so on, and the members without an initializer become empty. A member
    // added to Texts is covered without a change here. The object itself stays in place, so
    // references to its members remain valid, though they now see the reset text.
    texts = Texts{};
    language = 0;
    // Has to go back together with texts. If the old number stayed, a comparison with an unchanged
    // language version would find a match and take the emptied entries for filled ones.
    seenVersion = -1;
  }
};

}  // namespace legacy

// Every table above back to its start-up texts.
void ResetTextsState();

}  // namespace kelvane
