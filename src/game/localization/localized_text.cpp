/*
 * Writes a table entry into the object's Text component, and writes it again only when
 * LanguageVersion has moved on since the last write.
 */
#include "game/localization/localized_text.h"

#include "game/localization/language.h"
#include "game/localization/strings.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/widgets.h"

namespace kelvane {

std::string ToUpperUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 32);
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // U+00E0..U+00FE (but U+00F7, the division sign) -> U+00C0..U+00DE
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      // In hex, "é" is C3 A9, and A9 - 20 = 89 gives C3 89, "É"; "ß" (C3 9F) lies below the range
      // and stays.
      if (d >= 0xA0 && d <= 0xBE && d != 0xB7) d = static_cast<unsigned char>(d - 0x20);
      out += static_cast<char>(c);
      out += static_cast<char>(d);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void LocalizedText::Reflect(kv::Fields<LocalizedText>& f) {
  f.Add("key", &LocalizedText::key).Add("format", &LocalizedText::format).Add("upperCase", &LocalizedText::upperCase);
}

std::string LocalizedText::Built() const {
  const std::string* entry = FindText(key);
  // An unknown key is shown as itself. Capitals touch only the entry's text, not `format`, and
  // only the first "{}" is filled.
  std::string t = entry ? *entry : key;
  if (upperCase) t = ToUpperUtf8(t);
  std::string out = format;
  const size_t at = out.find("{}");
  if (at == std::string::npos) return out;
  out.replace(at, 2, t);
  return out;
}

void LocalizedText::Start() {
  text_ = gameObject().GetComponent<kv::Text>();
  if (!FindText(key)) kv::Log("LocalizedText '" + gameObject().name() + "': no text named '" + key + "'");
  Update();
}

void LocalizedText::Update() {
  // shownVersion_ starts at -1 and versions at 0, so the first call writes the text even before a
  // set has been applied.
  if (!text_ || shownVersion_ == LanguageVersion()) return;
  shownVersion_ = LanguageVersion();
  text_->text = Built();
}

KV_REGISTER_COMPONENT(LocalizedText)

}  // namespace kelvane
