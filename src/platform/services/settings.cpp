#include "platform/services/settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kv {

const std::map<std::string, std::string, std::less<>>& Settings::Defaults() {
  static const std::map<std::string, std::string, std::less<>> d = {
      {"promotionService", ""},         // root of the promotion service; "" = no promotions
      {"promotionAndroidBaseUrl", ""},  // the Android base address, if not the root + "prod_Android/"
      {"promotionIosBaseUrl", ""},      // the iOS base address, if not the root + "prod/"
      {"promotionTimeout", "10"},       // seconds a promotion request may take (a picture twice that)
      {"androidStorePage", "https://play.google.com/store/apps/details?id="},
      {"iosStorePage", "https://apps.apple.com/app/id"},
      {"androidAppId", "com.kelvane.racing"},  // this game's own store ids
      {"iosAppId", "6450000000"},
      {"analyticsCollector", ""},       // where analytics batches are posted; "" = kept on this machine only
  };
  return d;
}

std::string Settings::LoadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return "";
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return path + ": not a JSON object";
  std::string error;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!Defaults().count(it.key())) {
      if (error.empty()) error = path + ": unknown key \"" + it.key() + "\"";
      continue;
    }
    if (!it->is_string()) {
      if (error.empty()) error = path + ": \"" + it.key() + "\" must be a string";
      continue;
    }
    values_[it.key()] = it->get<std::string>();
  }
  return error;
}

std::string Settings::Get(std::string_view key) const {
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  if (auto it = Defaults().find(key); it != Defaults().end()) return it->second;
  return "";
}

std::string Settings::PromotionBaseUrl(bool android) const {
  const std::string own = Get(android ? "promotionAndroidBaseUrl" : "promotionIosBaseUrl");
  if (!own.empty()) return own;
  std::string root = Get("promotionService");
  if (root.empty()) return "";
  if (root.back() != '/') root += '/';
  return root + (android ? "prod_Android/" : "prod/");
}

}  // namespace kv
