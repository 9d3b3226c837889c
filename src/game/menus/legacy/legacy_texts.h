// The texts the classic screens show, in one place: the legacy table's
// entries (the classic main menu) and the few entries of the current table
// they share (level, area and loading captions, the help lines). The screens
// read them here, so the language they follow is decided in one spot.
#pragma once

#include <string>
#include <string_view>

namespace kv {
class World;
}

namespace kelvane::legacy {

struct Texts {
  // Classic main menu.
  std::string HELP1_TEXT = "Touch Left Arrow to Steer your car Left";
  std::string HELP2_TEXT = "Touch Right Arrow to Steer  your car Right";
  std::string HELP3_TEXT = "Touch Down Arrow to take reverse or break.";
  std::string HELP1_TILT_TEXT = "Tilt your phone left to Steer your car Left";
  std::string HELP2_TILT_TEXT = "Tilt your phone right to Steer  your car Right";
  std::string LOADING_TEXT = "Loading.......";
  std::string START_TEXT = "Start";
  std::string HELP_TEXT = "Help";
  std::string MOREAPPS_TEXT = "MORE Application";
  std::string SELECTCAR_TEXT = "Select Your Car:";
  std::string SELECTLANG_TEXT = "Select Language:";
  std::string SELECTTRACK_TEXT = "Select a Track";
  std::string TRACK1_TEXT = "TRACK";
  std::string LANGUAGE_TEXT = "Language";
  std::string SOUND_ON_OFF = "Sound";
  std::string NEXT_TEXT = "Next";
  std::string LAP = "Lap";
  // Captions of the classic screens' own extra buttons.
  std::string BIKE_COLOUR = "Bike";
  std::string RIDER_COLOUR = "Rider";
  std::string AREAS = "Areas";
  std::string COVERS = "Covers";
  std::string BACK = "Back";
  std::string STORE = "Store";
  std::string TAP_TO_CONTINUE = "Tap to continue";
  // Shared with the current screens.
  std::string Level = "Level ";
  std::string SelectArea = "Select Area ";
  std::string Area = "Area ";
  std::string Loading_Text = "Loading...";
  std::string selectLanguage = "Select  Language";
  std::string HelpText_1 = "Hold To Slow the Vehicle";
  std::string HelpText_2 = "Tilt Your Device To Steer Left And Right";
  std::string HelpText_5 = "Hold For Rear View";
  std::string HelpText_6 = "Tap To Jump";
};

// The texts in the language applied last (English until one is applied).
const Texts& Current();
// Applies the language of index 0..7 to the game's texts, the classic
// screens' included; any other index changes nothing.
void ApplyLanguage(int language);
// The language at start-up: the player's stored choice, else the device's.
int StartUpLanguage(kv::World& world);
void Reset();
// Grows by one every time a language is applied (captions refresh on it).
int Version();
// An entry of the texts by its name ("START_TEXT", "Level", ...); null when there is none.
const std::string* Find(const Texts& texts, std::string_view entry);

}  // namespace kelvane::legacy
