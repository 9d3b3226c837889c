/*
 * Turns the first of SDL's preferred locales into a lower-case tag and keeps it in the store,
 * which is written only when there is a tag and it differs from the one already kept.
 */
#include "platform/runtime/device_language.h"

#include <SDL.h>

#include <cctype>

#include "platform/core/store.h"

namespace kv {

std::string LocaleTag(std::string_view language, std::string_view country) {
  std::string tag;
  // std::tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char c : language) tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tag.empty()) return tag;
  if (!country.empty()) {
    tag += '-';
    for (char c : country) tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return tag;
}

std::string DeviceLanguageTag() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return {};
  std::string tag;
  if (locales[0].language) tag = LocaleTag(locales[0].language, locales[0].country ? locales[0].country : "");
  SDL_free(locales);
  return tag;
}

void StoreDeviceLanguage(Store& store) {
  const std::string tag = DeviceLanguageTag();
  if (tag.empty()) return;
  if (store.GetString("language", "") != tag) store.SetString("language", tag);
}

}  // namespace kv
