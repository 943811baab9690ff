#pragma once
// A loaded scene owns its scene objects; the roots keep their order.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.hpp"

namespace eng {

class SceneEvents;

class Scene {
 public:
  enum class Kind { Regular, Persistent, Template };
  Scene(std::string name, int buildIndex, Kind kind = Kind::Regular)
      : name_(std::move(name)), buildIndex_(buildIndex), kind_(kind) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  void setPath(std::string p) { path_ = std::move(p); }
  int buildIndex() const { return buildIndex_; }
  Kind kind() const { return kind_; }
  // Template scenes hold object templates: never found, never updated.
  bool isLive() const { return kind_ != Kind::Template; }

  void setName(std::string n) { name_ = std::move(n); }
  // The engine that runs this scene (set by the engine); null for templates.
  SceneEvents* events() const { return events_; }
  void setEvents(SceneEvents* e) { events_ = e; }
  const std::vector<SceneObject*>& roots() const {
    if (rootHoles_) compactRoots();
    return roots_;
  }
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

  // Data other subsystems keep per scene (the render settings), by key; filled
  // from the scene file's top-level sections and moved with a loaded scene.
  std::any* findData(const std::string& key) {
    auto it = data_.find(key);
    return it == data_.end() ? nullptr : &it->second;
  }
  const std::any* findData(const std::string& key) const {
    auto it = data_.find(key);
    return it == data_.end() ? nullptr : &it->second;
  }
  std::any& data(const std::string& key) { return data_[key]; }
  void takeData(Scene& from) { data_ = std::move(from.data_); }

  // Engine internals (scene building): take ownership, keep the root list.
  void adopt(SceneObject* o);
  // Moves a subtree (owned by another scene) into this one.
  void adoptSubtree(SceneObject* root);
  std::unique_ptr<SceneObject> release(SceneObject* o);
  void addRoot(SceneObject* o);
  void removeRoot(SceneObject* o);

 private:
  friend class Engine;
  friend class SceneGraph;
  friend class SceneObject;
  friend class Transform;

  std::string name_, path_;
  int buildIndex_;
  Kind kind_;
  SceneEvents* events_ = nullptr;
  bool awakeReady_ = true;  // false while a file or a clone is being built
  std::vector<std::unique_ptr<SceneObject>> objects_;
  // Removed roots leave a hole, closed up at the next look at the list, so
  // unlisting stays constant-time and loading or unloading n roots linear.
  mutable std::vector<SceneObject*> roots_;
  mutable size_t rootHoles_ = 0;
  void compactRoots() const;
  void clearRoots();
  std::map<std::string, std::any> data_;
};

}  // namespace eng
