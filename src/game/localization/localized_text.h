// A screen text that shows an entry of the string tables in the current
// language, and follows a change of language at once.
//
//   {"type": "LocalizedText", "fields": {"key": "PLAY"}}
//   {"type": "LocalizedText", "fields": {"key": "LAP_COUNT", "format": "{}:"}}
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Text;
}

namespace kelvane {

class LocalizedText : public kv::Component {
  KV_COMPONENT(LocalizedText)
 public:
  std::string key;            // entry of ConstantStrings or ScreenTexts
  std::string format = "{}";  // "{}" stands for the entry's text
  bool upperCase = false;     // shown in capitals (ASCII and Latin-1 letters)

  static void Reflect(kv::Fields<LocalizedText>& f);
  void Start() override;
  void Update() override;
  // The text as it reads now.
  std::string Built() const;

 private:
  kv::Text* text_ = nullptr;
  int shownVersion_ = -1;
};

// Capitals of a UTF-8 text: ASCII letters and the accented Latin letters of the game's languages.
std::string ToUpperUtf8(const std::string& s);

}  // namespace kelvane
