// kelvane-promo-service: the reference promotion service. It answers every
// request of the game's promotion client from a data file of apps (their
// category, picture and orientation) and of the games that promote them,
// serves the pictures, and counts registrations, impressions, clicks and
// installs in an SQLite file. Listens on loopback only, under both base
// paths "/prod/" and "/prod_Android/".
//
//   kelvane-promo-service --port N [--data FILE] [--db FILE]
//
// GET /prod/stats answers the counts as JSON (for tests and tools).
#include <httplib.h>
#include <sqlite3.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// LoadData admits an app only with all four strings present, one of the two orientation words, and
// a picture name free of slashes and "..", so the handlers use these fields without checking them
// again.
struct App {
  std::string id;           // store id, e.g. com.kelvane.canyon
  std::string category;     // category id
  std::string picture;      // file name in the pictures folder
  std::string orientation;  // "Portrait" or "Landscape"
};

struct Game {
  std::string id;        // the promoting game's store id
  bool enabled = true;   // promotion on for it
  std::string category;  // the category it promotes
};

// Filled once by LoadData before the server starts and only read by the handlers, which therefore
// take no lock for it.
struct Data {
  std::vector<App> apps;
  // Keyed by the Encode form of the id, which is the form the handlers look up; Game::id keeps the
  // dotted form.
  std::map<std::string, Game> games;
  fs::path pictures;
};

// Spells out each dot, so com.kelvane.canyon becomes com_DOT_kelvane_DOT_canyon. Game keys and the
// app list use this form.
std::string Encode(const std::string& id) {
  std::string out;
  for (char c : id) out += c == '.' ? std::string("_DOT_") : std::string(1, c);
  return out;
}
std::string Decode(const std::string& id) {
  std::string out = id;
  // Each pass swaps five characters for one, so the loop ends. An id that is already dotted comes
  // back unchanged, and the handlers that call this accept both forms.
  for (size_t p; (p = out.find("_DOT_")) != std::string::npos;) out.replace(p, 5, ".");
  return out;
}

// Stops at the first error with a message naming the file and, inside a list, the entry. On false,
// d may already hold the entries read before the error, so the caller must not use it. The error
// string must be empty on entry, because the list checks test it.
bool LoadData(const fs::path& file, Data& d, std::string& error) {
  std::ifstream in(file);
  if (!in) return error = file.string() + ": cannot be read", false;
  // With exceptions turned off, malformed text gives a discarded value, which the next line turns
  // into an error message.
  const Json j = Json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return error = file.string() + ": not a JSON object", false;
  // Copies one required string member into out. The comma expression stores the message first and
  // then returns false.
  auto str = [&](const Json& o, const char* k, const std::string& where, std::string& out) {
    if (!o.contains(k) || !o[k].is_string()) return error = file.string() + ": " + where + ": \"" + k + "\" must be a string", false;
    out = o[k].get<std::string>();
    return true;
  };
  if (!j.contains("apps") || !j["apps"].is_array()) return error = file.string() + ": \"apps\" must be a list", false;
  for (size_t i = 0; i < j["apps"].size(); ++i) {
    const Json& a = j["apps"][i];
    const std::string where = "apps[" + std::to_string(i) + "]";
    App app;
    // The chain stops at the first failure. If str failed, error already names the key and is
    // kept; if the entry was not an object, str never ran and error is still empty, so the general
    // message is set.
    if (!a.is_object() || !str(a, "id", where, app.id) || !str(a, "category", where, app.category) ||
        !str(a, "picture", where, app.picture) || !str(a, "orientation", where, app.orientation))
      return error.empty() ? (error = file.string() + ": " + where + " must be an object", false) : false;
    if (app.orientation != "Portrait" && app.orientation != "Landscape")
      return error = file.string() + ": " + where + ": \"orientation\" must be Portrait or Landscape", false;
    // The name is later joined to the pictures folder and pasted into a URL, so it must be a
    // single path component. Two dots in a row are refused anywhere, even in a name like a..b.png.
    if (app.picture.find('/') != std::string::npos || app.picture.find("..") != std::string::npos)
      return error = file.string() + ": " + where + ": \"picture\" must be a file name", false;
    d.apps.push_back(app);
  }
  if (!j.contains("games") || !j["games"].is_array()) return error = file.string() + ": \"games\" must be a list", false;
  for (size_t i = 0; i < j["games"].size(); ++i) {
    const Json& g = j["games"][i];
    const std::string where = "games[" + std::to_string(i) + "]";
    Game game;
    if (!g.is_object() || !str(g, "id", where, game.id) || !str(g, "category", where, game.category))
      return error.empty() ? (error = file.string() + ": " + where + " must be an object", false) : false;
    // A missing "enabled" counts as on; a value other than the JSON literal true, such as 1 or
    // "true", counts as off.
    game.enabled = !g.contains("enabled") || g["enabled"] == true;
    // A repeated game id replaces the earlier entry, whereas repeated apps are all kept and the
    // lookups by id take the first.
    d.games[Encode(game.id)] = game;
  }
  // A relative "pictures" is taken from the data file's folder, not the working directory; without
  // one, the pictures lie beside the data file.
  d.pictures = file.parent_path() / (j.contains("pictures") && j["pictures"].is_string() ? j["pictures"].get<std::string>() : ".");
  return true;
}

// One table with a row per kind, app, promoted app and device. The server runs handlers on several
// threads, so each method they call holds the mutex from preparing its statement to finalizing it.
// Open takes no lock and must succeed before the other methods are used.
class Counts {
 public:
  bool Open(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return false;
    // The primary key is what Add's ON CONFLICT clause matches. IF NOT EXISTS keeps the counts of
    // earlier runs when a database file is reused.
    return Exec("CREATE TABLE IF NOT EXISTS counts(kind TEXT, app TEXT, promo TEXT, device TEXT, n INTEGER,"
                " PRIMARY KEY(kind, app, promo, device))");
  }
  ~Counts() {
    if (db_) sqlite3_close(db_);
  }
  // The first event for a key inserts a row with n = 1 and each repeat adds one, so three clicks
  // from one device make one row with n = 3. Unused parts of the key are passed as empty strings,
  // not NULL, since NULLs never conflict and repeats would then pile up as new rows.
  void Add(const std::string& kind, const std::string& app, const std::string& promo, const std::string& device) {
    std::lock_guard<std::mutex> lock(mutex_);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_,
                       "INSERT INTO counts VALUES(?1, ?2, ?3, ?4, 1) ON CONFLICT(kind, app, promo, device)"
                       " DO UPDATE SET n = n + 1",
                       -1, &s, nullptr);
    const std::string* v[] = {&kind, &app, &promo, &device};
    // Parameters are numbered from 1, hence i + 1.
    for (int i = 0; i < 4; ++i) sqlite3_bind_text(s, i + 1, v[i]->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_finalize(s);
  }
  // Totals per kind, and per kind and promoted app.
  Json Totals() {
    std::lock_guard<std::mutex> lock(mutex_);
    Json out = Json::object();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT kind, promo, SUM(n) FROM counts GROUP BY kind, promo", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      const std::string promo = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      const int64_t n = sqlite3_column_int64(s, 2);
      Json& k = out[kind];
      // Rows come one per kind and promoted app, so the total is summed here: installs of 2 for
      // one app and 3 for another give a total of 5. Registrations have an empty promo and so show
      // only a total.
      k["total"] = (k.contains("total") ? k["total"].get<int64_t>() : 0) + n;
      if (!promo.empty()) k["apps"][promo] = n;
    }
    sqlite3_finalize(s);
    return out;
  }
  // The apps this device installed through a promotion.
  std::set<std::string> Installed(const std::string& device) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<std::string> out;
    sqlite3_stmt* s = nullptr;
    // The kind must stay the same word that the conversion route in main records, or installed
    // apps would be offered again.
    sqlite3_prepare_v2(db_, "SELECT promo FROM counts WHERE kind = 'installs' AND device = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, device.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) out.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
  }

 private:
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

// Adds no escaping, so the result is a valid JSON string only for text without quotes, backslashes
// or control characters.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

httplib::Server* gServer = nullptr;
// Stopping the server makes listen_after_bind return, so main ends normally and the database is
// closed by the Counts destructor.
void Stop(int) {
  if (gServer) gServer->stop();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"The reference promotion service for Kelvane, on loopback.", "kelvane-promo-service"};
  int port = 0;
  std::string dataFile = (fs::path(KELVANE_PROMO_DATA)).string();
  std::string dbFile;
  cli.add_option("--port", port, "port on 127.0.0.1 (0: any free port, printed)")->required()->check(CLI::Range(0, 65535));
  cli.add_option("--data", dataFile, "the apps, categories, pictures and orientations (JSON)");
  cli.add_option("--db", dbFile, "SQLite file of the counts (default: in memory)");
  CLI11_PARSE(cli, argc, argv);

  Data data;
  std::string error;
  if (!LoadData(dataFile, data, error)) {
    std::cerr << "kelvane-promo-service: " << error << "\n";
    return 3;
  }
  // Declared before the server, as the data is, so both outlive the handlers that refer to them.
  Counts counts;
  if (!counts.Open(dbFile.empty() ? ":memory:" : dbFile)) {
    std::cerr << "kelvane-promo-service: cannot open " << dbFile << "\n";
    return 1;
  }
  httplib::Server server;
  server.set_keep_alive_max_count(8);
  // The handlers capture this by reference. With --port 0 the real number is known only after
  // binding, and picture URLs must carry that one.
  int boundPort = port;

  // Registers every route once per base path over the same data and counts, so the stats under
  // either path cover both. The helper lambdas and base end with each pass, so handlers that need
  // them capture copies.
  for (const std::string base : {"/prod/", "/prod_Android/"}) {
    auto text = [](httplib::Response& res, const std::string& body) { res.set_content(body, "text/plain"); };
    // A missing parameter reads as an empty string.
    auto param = [](const httplib::Request& req, const char* k) { return req.has_param(k) ? req.get_param_value(k) : ""; };
    server.Get(base + "registerappiddeviceid", [&, text, param](const httplib::Request& req, httplib::Response& res) {
      counts.Add("registrations", param(req, "AppID"), "", param(req, "DeviceID"));
      text(res, "1");
    });
    server.Get(base + "registernewappid", [text](const httplib::Request&, httplib::Response& res) { text(res, "1"); });
    // An unknown game gets the same "0" as one that is switched off.
    server.Get(base + "getisadenabledfromappid", [&, text, param](const httplib::Request& req, httplib::Response& res) {
      auto it = data.games.find(param(req, "AppID"));
      text(res, it != data.games.end() && it->second.enabled ? "1" : "0");
    });
    server.Get(base + "getcategoryidfromourappid", [&, text, param](const httplib::Request& req, httplib::Response& res) {
      auto it = data.games.find(param(req, "AppID"));
      text(res, Quoted(it != data.games.end() ? it->second.category : "0"));
    });
    // Answers a JSON list of encoded ids in data file order, leaving out apps of other categories
    // and those this device has installed. No match gives [].
    server.Get(base + "getallappidsfromdeviceid", [&, text, param](const httplib::Request& req, httplib::Response& res) {
      const std::string category = param(req, "CategoryID");
      const auto installed = counts.Installed(param(req, "DeviceID"));
      std::string list = "[";
      for (const App& a : data.apps) {
        // Installs are stored under PromoAppID exactly as it was sent, so the comparison works on
        // the encoded id, the form this list hands out.
        if (a.category != category || installed.count(Encode(a.id))) continue;
        // A length above 1 means that something already follows the opening bracket.
        if (list.size() > 1) list += ",";
        list += Quoted(Encode(a.id));
      }
      text(res, list + "]");
    });
    // The base path starts with a slash and so follows the port directly, which keeps the picture
    // under the base path that was asked. An unknown app gets a quoted 0.
    server.Get(base + "getimagefromappid", [&, base, text, param](const httplib::Request& req, httplib::Response& res) {
      const std::string id = Decode(param(req, "PromoAppID"));
      for (const App& a : data.apps)
        if (a.id == id)
          return text(res, Quoted("http://127.0.0.1:" + std::to_string(boundPort) + base + "pictures/" + a.picture));
      text(res, Quoted("0"));
    });
    server.Get(base + "getorientationfromappid", [&, text, param](const httplib::Request& req, httplib::Response& res) {
      const std::string id = Decode(param(req, "PromoAppID"));
      for (const App& a : data.apps)
        if (a.id == id) return text(res, Quoted(a.orientation));
      text(res, Quoted("Landscape"));
    });
    for (auto [path, kind] : {std::pair<const char*, const char*>{"appidimpressioncount", "impressions"},
                              {"appidclickcount", "clicks"},
                              {"appiddeviceidconversioncount", "installs"}}) {
      // The handler outlives this pass, so it owns a copy of the kind.
      const std::string k = kind;
      server.Get(base + path, [&, k, text, param](const httplib::Request& req, httplib::Response& res) {
        counts.Add(k, param(req, "AppID"), param(req, "PromoAppID"), param(req, "DeviceID"));
        text(res, "1");
      });
    }
    // The pattern admits no slash, so the name is a single component inside the pictures folder. A
    // name with ".." gets the same 404 as a file that cannot be opened.
    server.Get(base + R"(pictures/([A-Za-z0-9_.-]+))", [&](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      std::ifstream in(data.pictures / name, std::ios::binary);
      if (name.find("..") != std::string::npos || !in) {
        res.status = 404;
        return;
      }
      std::stringstream bytes;
      bytes << in.rdbuf();
      res.set_content(bytes.str(), name.size() > 4 && name.substr(name.size() - 4) == ".gif" ? "image/gif" : "image/png");
    });
    server.Get(base + "stats", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(counts.Totals().dump(), "application/json");
    });
  }

  // Port 0 lets the system choose. Both ways of failing leave boundPort at zero or below, so one
  // check covers them.
  if (port == 0) {
    boundPort = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    boundPort = -1;
  }
  if (boundPort <= 0) {
    std::cerr << "kelvane-promo-service: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  // Printed after binding, so the port shown is the real one; endl flushes it at once for a
  // program that waits on this line.
  std::cout << "kelvane-promo-service: listening on http://127.0.0.1:" << boundPort << "/ (" << data.apps.size()
            << " apps)" << std::endl;
  // Set before the signal handlers are installed, so Stop finds the server.
  gServer = &server;
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  // Blocks, serving requests, until the server is stopped.
  server.listen_after_bind();
  return 0;
}
