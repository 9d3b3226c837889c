// The keys of the persistent store and their value conventions. Level
// numbers go into keys in decimal without leading zeros; switches are
// 1 = on and 2 = off (0 = never stored); times are whole hundredths of a
// second (0 = none).
#pragma once

#include <string>

namespace kelvane::keys {

inline std::string Mission(int level) { return "Mission-" + std::to_string(level); }    // 1 unlocked, 0 locked
inline std::string Stars(int level) { return "stars_" + std::to_string(level); }        // 0..3, never lowered
inline std::string BestTime(int level) { return "bestTime_" + std::to_string(level); }  // hundredths, 0 = none
inline std::string Area(int area) { return "A-" + std::to_string(area); }               // -1 locked, 0 open
inline std::string AreaLevel(int area, int level) {                                      // -1 locked, 0 open, 1..3 stars
  return "A-" + std::to_string(area) + "-L-" + std::to_string(level);
}
inline std::string LegacyLevel(int level) { return "level" + std::to_string(level); }    // legacy level marks

inline constexpr const char* kSelectedLevel = "SelectedLevel";  // int >= 1, default 0
inline constexpr const char* kSelectedLang = "SelectedLang";    // 0..7, -1 = never chosen
inline constexpr const char* kLanguage = "language";            // device language tag, "default"
inline constexpr const char* kLapCount = "lapCount";            // the menu's lap setting, default 1
inline constexpr const char* kMusic = "music";                  // 1 on, 2 off, 0 never stored
inline constexpr const char* kEffects = "effects";              // 1 on, 2 off, 0 never stored
inline constexpr const char* kFirstTimeFlag = "firstTimeFlag";  // 1 once the totals below exist
inline constexpr const char* kCrashCount = "crashCount";
inline constexpr const char* kOvertakeCount = "overtakeCount";
inline constexpr const char* kCrashOtherCarsCount = "crashOtherCarsCount";
inline constexpr const char* kNumberOneSecondsCount = "numberOneSecondsCount";
inline constexpr const char* kSkidSecondsCount = "skidSecondsCount";
inline constexpr const char* kSoundOffOn = "SoundOffOn";        // legacy: 1 on, 0 off, default 1
inline constexpr const char* kIsFirstTimeLegacyMenu = "isfirsttime";  // default 1
inline constexpr const char* kIsFirstTimePicker = "IsFirstTime";      // default -1
inline constexpr const char* kIsDeviceRegisteredPrefix = "IsDeviceRegistered";

// Defaults on read.
inline constexpr int kSelectedLangDefault = -1;
inline constexpr const char* kLanguageDefault = "default";
inline constexpr int kLapCountDefault = 1;
inline constexpr int kSoundOffOnDefault = 1;
inline constexpr int kIsFirstTimeLegacyMenuDefault = 1;
inline constexpr int kIsFirstTimePickerDefault = -1;
inline constexpr int kAreaDefault = -1;

// Switch values.
inline constexpr int kOn = 1;
inline constexpr int kOff = 2;

}  // namespace kelvane::keys
