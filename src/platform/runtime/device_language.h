// The device's preferred language, as the store's "language" key carries it:
// a lower-case tag, the language and, when the system names one, the
// country ("fr-ca", "de-at", "da").
#pragma once

#include <string>
#include <string_view>

namespace kv {

class Store;

// "fr" + "CA" -> "fr-ca"; an empty country gives the bare language.
std::string LocaleTag(std::string_view language, std::string_view country);

// The first of the system's preferred locales as a tag; empty when the system names none.
std::string DeviceLanguageTag();

// Writes DeviceLanguageTag() under "language" when the system names one.
void StoreDeviceLanguage(Store& store);

}  // namespace kv
