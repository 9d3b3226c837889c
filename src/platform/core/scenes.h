// Scene loading: a build list of scene names (so a scene can be loaded by
// name or by index) and scene files as JSON data. A load asked for during a
// frame happens at the end of that frame. A broken file gives one message
// naming the file, the object path and the field; the running scene stays.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene_def.h"

namespace kv {

class World;
class GameObject;

enum class LoadMode { kSingle, kAdditive };

struct SceneInfo {
  int id = 0;
  std::string name;
  int buildIndex = -1;
};

class Scenes {
 public:
  explicit Scenes(World& world);

  // The content folder (holding scenes/ and templates/). Reads scenes/build.json.
  // Returns false (with lastError) if the build list is missing or broken.
  bool SetContentRoot(std::string root);
  // Reads the build list of a content folder alone (no world needed); false
  // with the one-line `error` when it is missing or broken.
  static bool ReadBuildList(const std::string& root, std::vector<std::string>& list, std::string& error);
  const std::string& contentRoot() const { return root_; }
  const std::vector<std::string>& buildList() const { return buildList_; }
  int BuildIndexOf(std::string_view name) const;

  // Asks for a load. Inside a frame it happens at the frame's end; outside,
  // at once. Returns false if the name or index is unknown, or (outside a
  // frame) if the scene file is broken.
  bool Load(std::string_view name, LoadMode mode = LoadMode::kSingle);
  bool Load(int buildIndex, LoadMode mode = LoadMode::kSingle);

  // The scene loaded last in single mode (the "active" scene).
  const SceneInfo& active() const { return active_; }
  const std::vector<SceneInfo>& loaded() const { return loaded_; }
  // The message of the last failed load, empty if none.
  const std::string& lastError() const { return lastError_; }
  void ClearError() { lastError_.clear(); }

  // Parses (and caches) a scene or template definition; throws nothing:
  // null with lastError set on failure.
  std::shared_ptr<const SceneDef> ParseScene(std::string_view name);
  TemplateRef FindTemplate(std::string_view name);
  // The same checks on scene or template text that is not a file of the
  // content folder (`file` names it in messages); nothing is cached. The
  // templates it names still come from the content folder.
  std::shared_ptr<const SceneDef> ParseSceneText(std::string_view text, const std::string& file);
  TemplateRef ParseTemplateText(std::string_view text, const std::string& file);
  // Builds a scene definition into the world without running any callback;
  // returns the built objects, or nothing with lastError set.
  std::optional<std::vector<GameObject*>> Build(const SceneDef& def, int sceneId);
  // Runs the queued load, if any (the world calls this at the frame's end).
  void RunPendingLoad();

  // Called after every load (single or additive) once its objects are live,
  // with the scene just loaded. Returns an id to remove it with.
  int AddLoadListener(std::function<void(const SceneInfo&)> f) {
    loadListeners_.emplace_back(nextListener_, std::move(f));
    return nextListener_++;
  }
  void RemoveLoadListener(int id) {
    std::erase_if(loadListeners_, [id](const auto& l) { return l.first == id; });
  }

  // Template cache (used by the parser).
  TemplateRef FindCachedTemplate(std::string_view name) const;
  void CacheTemplate(const std::string& name, TemplateRef t);

 private:
  bool DoLoad(const std::string& name, LoadMode mode);
  void Fail(std::string message);

  World& world_;
  std::string root_;
  std::vector<std::string> buildList_;
  std::map<std::string, std::shared_ptr<const SceneDef>, std::less<>> sceneCache_;
  std::map<std::string, TemplateRef, std::less<>> templateCache_;
  struct Request {
    std::string name;
    LoadMode mode;
  };
  std::optional<Request> pending_;
  std::vector<std::pair<int, std::function<void(const SceneInfo&)>>> loadListeners_;
  int nextListener_ = 1;
  SceneInfo active_;
  std::vector<SceneInfo> loaded_;
  int nextSceneId_ = 1;
  std::string lastError_;
};

}  // namespace kv
