#pragma once
// The asset database: loads assets by path from the assets root and owns them.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Asset.hpp"
#include "engine/reflect/TypeInfo.hpp"
#include "engine/runtime/AssetStore.hpp"

namespace eng {

class SceneObject;
class Scene;

class AssetDatabase final : public AssetStore {
 public:
  // Makes an asset of (a subtype of) the registered type from a file.
  // Throws std::exception with a clear message on failure.
  using Loader = std::function<std::unique_ptr<Object>(AssetDatabase&, const std::string& path)>;
  static void RegisterLoader(const TypeInfo& type, Loader loader);
  // Builds object templates from files of another format (".glb", ".gltf")
  // into a template scene; throws with the reason on failure.
  using TemplateBuilder = std::function<void(AssetDatabase&, const std::string& path, Scene& into)>;
  static void RegisterTemplateBuilder(const std::string& extension, TemplateBuilder builder);
  // Hot reload of a type: gives `asset` the content of `fresh`, the same
  // file loaded again by the type's loader, so everything holding the asset
  // sees the new content (a material's sheet, a texture's pixels).
  using Reloader = std::function<void(Object& asset, std::unique_ptr<Object> fresh)>;
  static void RegisterReloader(const TypeInfo& type, Reloader reloader);

  AssetDatabase();
  ~AssetDatabase() override;

  // Defaults to the source tree's assets/ folder; the app and tests may change it.
  static void SetDefaultRoot(std::string dir);
  static const std::string& DefaultRoot();
  void setRoot(std::string dir) {
    root_ = std::move(dir);
    textureScales_.reset();
  }
  const std::string& root() const { return root_; }
  // For messages and tools: root/path (an absolute path as it is), unchecked.
  std::string fullPath(const std::string& path) const;
  // The file an asset path names, resolved canonically (symlinks included)
  // against the root; throws when the path is absolute or the file would lie
  // outside the assets folder. Nothing is opened.
  std::string resolve(const std::string& path) const;
  bool exists(const std::string& path) const;
  // Stored pixels per authored pixel of a texture file: below 1 where a build
  // ships the image smaller than it was drawn (the browser build halves its
  // largest drawings and lists them in kTextureScalesFile, a JSON object of
  // path: scale), so sprites keep their size in the world; 1 otherwise.
  static constexpr const char* kTextureScalesFile = "textures.scale.json";
  float textureScale(const std::string& path) const;
  // The bytes of an asset file (resolved as above; only regular files, at most
  // kMaxFileBytes). An absolute path is read as it is: only the program names
  // those (a scene file given on the command line), never a file's contents.
  std::string readText(const std::string& path) const;  // throws on failure
  // How many files readText has read (or tried to): a load should read each once.
  unsigned long filesRead() const { return filesRead_; }
  static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
  // Object templates may use templates, this many deep.
  static constexpr int kMaxTemplateDepth = 64;
  // Objects one load may make: its own, those of the templates and models it
  // builds, and every placed copy. Placements multiply through nested
  // templates, so a file of a few lines could otherwise ask for millions.
  static constexpr std::size_t kMaxLoadObjects = 250000;
  // Counts `n` more objects against the load under way; throws, naming the
  // budget, when they would pass it (and counts nothing).
  void TakeLoadObjects(std::size_t n);
  // A load under way: the outermost scope (a scene file, or a template loaded
  // on its own) begins a fresh count; the templates it builds share it.
  class LoadScope {
   public:
    explicit LoadScope(AssetDatabase& db);
    ~LoadScope();
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

   private:
    AssetDatabase& db_;
  };

  // Loads (or returns the cached) asset; null with an error logged on failure.
  Object* Load(const std::string& path, const TypeInfo& want);
  template <class T>
  T* Load(const std::string& path) {
    return dynamic_cast<T*>(Load(path, T::StaticType()));
  }
  // Like Load, but throws with the loader's message instead of logging.
  Object* LoadOrThrow(const std::string& path, const TypeInfo& want);

  // The asset already loaded or added at `path` with type `want`; null if none.
  Object* Find(const std::string& path, const TypeInfo& want) const;

  // Adds an asset made in code (tests, generated materials); the database owns it.
  Object* Add(std::unique_ptr<Object> asset, const std::string& path = "");
  template <class T>
  T* Add(std::unique_ptr<T> asset, const std::string& path = "") {
    return static_cast<T*>(Add(std::unique_ptr<Object>(std::move(asset)), path));
  }
  void Unload(Object* asset) override;
  std::vector<Object*> loadedObjects() const override;
  std::string pathOf(const Object* o) const;

  // Every settings asset of `type` under resources/<folder>, in path order.
  std::vector<Object*> LoadAllResources(const TypeInfo& type, const std::string& folder = "");

  // Object templates: the root of a template tree that lives outside the scenes
  // (a JSON template file, or a file of a registered template format).
  SceneObject* LoadTemplate(const std::string& path);
  // Models a scene load placed as empty objects because they could not be
  // read (each error names the model and why), until whoever shows errors
  // takes them.
  void NoteModelFailure(const std::string& error) { modelFailures_.push_back(error); }
  std::vector<std::string> TakeModelFailures() { return std::exchange(modelFailures_, {}); }

  // The file at `path` changed: every loaded asset of it whose type has a
  // reloader is loaded again and updated in place; on an error (logged, as
  // Load logs it) the assets keep their content. A file that was ever asked
  // for as an object template drops every cached template, since templates
  // copy the templates they use: the next scene load builds them again,
  // while objects made from the old ones keep them.
  struct ReloadResult {
    int reloaded = 0;               // assets updated in place
    bool templateChanged = false;   // the scene using it should be loaded again
    std::string error;              // the failure, as logged; the assets after it are left alone
  };
  ReloadResult Reload(const std::string& path);

 private:
  std::string root_;
  mutable unsigned long filesRead_ = 0;
  mutable std::optional<std::map<std::string, float>> textureScales_;  // read on first use
  struct Entry {
    std::string key;
    std::unique_ptr<Object> object;
  };
  std::vector<Entry> owned_;
  std::map<std::string, Object*> byKey_;
  std::map<std::string, std::unique_ptr<Scene>> templates_;
  std::vector<std::string> templatesBuilding_;  // the chain being built, to find cycles
  int loadsOpen_ = 0;
  std::size_t loadObjects_ = 0;
  std::vector<std::string> templatesAskedFor_;  // every template path loaded or tried, sorted
  std::vector<std::unique_ptr<Scene>> retiredTemplates_;  // replaced by a reload, still used by objects
  std::vector<std::string> modelFailures_;
};

}  // namespace eng
