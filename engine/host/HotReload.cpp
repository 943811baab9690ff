#include "engine/host/HotReload.hpp"

#include <optional>
#include <vector>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/Camera.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

namespace {

// Where the main camera looks from and how wide, to put back after a reload.
struct View {
  Vector3 position;
  Quaternion rotation;
  bool orthographic = true;
  float orthographicSize = 5, fieldOfView = 60;

  static std::optional<View> Of(const Camera* c) {
    if (!c) return std::nullopt;
    const Transform& t = c->gameObject().transform();
    return View{t.position(), t.rotation(), c->orthographic, c->orthographicSize, c->fieldOfView};
  }
  void ApplyTo(Camera& c) const {
    Transform& t = c.gameObject().transform();
    t.setPosition(position);
    t.setRotation(rotation);
    c.orthographic = orthographic;
    c.orthographicSize = orthographicSize;
    c.fieldOfView = fieldOfView;
  }
};

}  // namespace

HotReload::HotReload(Engine& engine, bool keepView, FileWatcher::Method method)
    : e_(engine), keepView_(keepView), watcher_(engine.assets().root(), method) {
  Log::Info("Hot reload: watching '" + watcher_.root() + "' (" + watcher_.method() + ")");
}

bool HotReload::Poll() {
  std::vector<std::string> changed = watcher_.Poll();
  // A save writes a temporary file beside the scene and renames it over it.
  std::erase_if(changed, [](const std::string& p) { return p.ends_with(".saving"); });
  if (changed.empty()) return false;
  const std::string scenePath = e_.activeScene().path();
  std::string sceneCause;  // the first change that needs the scene loaded again
  bool used = false;
  for (const std::string& path : changed) {
    if (ignored_.erase(path)) continue;
    const AssetDatabase::ReloadResult r = e_.assets().Reload(path);
    if ((path == scenePath || r.templateChanged) && sceneCause.empty()) sceneCause = path;
    if (!r.error.empty()) {
      failures_[path] = r.error;
      used = true;
    } else if (r.reloaded > 0) {
      failures_.erase(path);
      used = true;
    }
  }
  if (!sceneCause.empty()) {
    ReloadScene(sceneCause);
    used = true;
  }
  return used;
}

void HotReload::ReloadScene(const std::string& cause) {
  const Scene& s = e_.activeScene();
  const std::string path = s.path();  // the scene is replaced below
  const int index = s.buildIndex();
  if (path.empty()) return;  // made in code: no file to read again
  const std::optional<View> view = keepView_ ? View::Of(Camera::main()) : std::nullopt;
  Log::Info("Hot reload: '" + cause + "' changed; loading the scene '" + s.name() + "' again");
  const SceneLoadResult r = e_.LoadSceneFileNow(path, index);
  if (!r) {
    // Logged by the load; taken here so that the game does not treat it as a failed start.
    (void)e_.TakeSceneLoadFailure();
    failures_[path] = r.error;
    Log::Warning("Hot reload: the scene that was running stays until '" + cause + "' loads");
    return;
  }
  failures_.erase(path);
  if (Camera* c = Camera::main(); c && view) view->ApplyTo(*c);
}

}  // namespace eng
