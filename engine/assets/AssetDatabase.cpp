/*
 * Loads files into objects that the database owns and caches, along two routes. Plain assets come
 * from a loader chosen by type and are kept in owned_, indexed by type and path; object templates
 * are built into scenes of their own and kept by path in templates_. Loaders, reloaders and
 * template builders live in tables shared by all databases, and must be registered before the load
 * that needs them. LoadOrThrow does the work and throws on failure, while Load turns that into a
 * log entry and null. Reload refreshes assets in place but makes templates build again on the next
 * request.
 */
#include "engine/assets/AssetDatabase.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/assets/FileRead.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/reflect/ErrorText.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/scene/Scene.hpp"

namespace fs = std::filesystem;

namespace eng {

namespace {
// A function-local static is created on first use, so static initialisers in other source files
// can register before this file's own globals are set up.
std::unordered_map<const TypeInfo*, AssetDatabase::Loader>& Loaders() {
  static std::unordered_map<const TypeInfo*, AssetDatabase::Loader> l;
  return l;
}
std::string& DefaultRootRef() {
#ifdef CG_ASSETS_DIR
  static std::string r = CG_ASSETS_DIR;
#else
  static std::string r = "assets";
#endif
  return r;
}
// The constant exists only so that its initialiser registers the loader at program start.
[[maybe_unused]] const bool kSettingsLoader = [] {
  AssetDatabase::RegisterLoader(SettingsAsset::StaticType(), &LoadSettingsAsset);
  return true;
}();
}  // namespace

void AssetDatabase::RegisterLoader(const TypeInfo& type, Loader loader) { Loaders()[&type] = std::move(loader); }

namespace {
std::unordered_map<std::string, AssetDatabase::TemplateBuilder>& TemplateBuilders() {
  static std::unordered_map<std::string, AssetDatabase::TemplateBuilder> b;
  return b;
}
}  // namespace

namespace {
std::unordered_map<const TypeInfo*, AssetDatabase::Reloader>& Reloaders() {
  static std::unordered_map<const TypeInfo*, AssetDatabase::Reloader> r;
  return r;
}
// The entry of `type` or of its nearest base that has one.
template <class V>
const V* NearestFor(const std::unordered_map<const TypeInfo*, V>& m, const TypeInfo& type) {
  // Walks from the type towards its bases, so the loader registered for SettingsAsset also serves
  // types derived from it, unless one has its own.
  for (const TypeInfo* t = &type; t; t = t->base())
    if (auto it = m.find(t); it != m.end()) return &it->second;
  return nullptr;
}
}  // namespace

void AssetDatabase::RegisterReloader(const TypeInfo& type, Reloader reloader) {
  Reloaders()[&type] = std::move(reloader);
}

// LoadTemplate looks up the lower-case extension with its dot, so a builder registered as ".GLB"
// or "glb" would never be found. Registering an extension again replaces the earlier builder.
void AssetDatabase::RegisterTemplateBuilder(const std::string& extension, TemplateBuilder builder) {
  TemplateBuilders()[extension] = std::move(builder);
}
// Each database copies the default when it is constructed, so a change here does not move one that
// already exists.
void AssetDatabase::SetDefaultRoot(std::string dir) { DefaultRootRef() = std::move(dir); }
const std::string& AssetDatabase::DefaultRoot() { return DefaultRootRef(); }

AssetDatabase::AssetDatabase() : root_(DefaultRootRef()) {}

// The engine keeps its database as an AssetStore, and only this layer makes one.
AssetDatabase& Engine::assets() {
  // Made on first use, so the database takes whatever default root has been set by then.
  if (!assets_) assets_ = std::make_unique<AssetDatabase>();
  return static_cast<AssetDatabase&>(*assets_);
}
AssetDatabase::~AssetDatabase() {
  // Template scenes go first, while the assets their components may refer to still exist.
  templates_.clear();
  retiredTemplates_.clear();
  owned_.clear();
}

// Only joins paths, without the checks of resolve. Absolute paths come back unchanged.
std::string AssetDatabase::fullPath(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  return (fs::path(root_) / path).string();
}

// Turns a path relative to the assets folder into an absolute one, and throws if it is empty,
// absolute or ends up outside the folder. The file itself need not exist.
std::string AssetDatabase::resolve(const std::string& path) const {
  if (path.empty()) throw std::runtime_error("empty asset path");
  if (path[0] == '/') throw std::runtime_error("asset path " + QuoteForError(path) + " is absolute; asset paths are relative to the assets folder");
  if (path.find('\0') != std::string::npos) throw std::runtime_error("asset path contains a NUL byte");
  std::error_code ec;
  fs::path root = fs::weakly_canonical(fs::absolute(root_, ec), ec);
  if (ec) throw std::runtime_error("assets folder '" + root_ + "': " + ec.message());
  // weakly_canonical follows every symlink that exists, so a link inside the
  // folder that points elsewhere is caught as well as "..".
  fs::path full = fs::weakly_canonical(root / path, ec);
  if (ec) throw std::runtime_error("asset path " + QuoteForError(path) + ": " + ec.message());
  // Compares whole path components, not characters, so with a root of /game/assets the path
  // /game/assets2/a.png does not count as inside. Running out of `full` as well means the path
  // names the root folder itself, which is refused too.
  auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  if (r != root.end() || f == full.end())
    throw std::runtime_error("asset path " + QuoteForError(path) + " leaves the assets folder");
  return full.string();
}

float AssetDatabase::textureScale(const std::string& path) const {
  if (!textureScales_) {
    // Set before reading, so a missing or broken file is tried and reported once, not at every
    // texture.
    textureScales_.emplace();
    if (exists(kTextureScalesFile)) {
      std::string why;
      std::optional<Json> j;
      try {
        j = ParseJsonText(readText(kTextureScalesFile), &why);
      } catch (const std::exception& e) {
        why = e.what();
      }
      if (j && j->is_object()) {
        for (auto& [file, scale] : j->items())
          if (scale.is_number() && scale.get<double>() > 0 && scale.get<double>() <= 1)
            (*textureScales_)[file] = scale.get<float>();
          else
            Log::Error(std::string(kTextureScalesFile) + ": '" + file + "' needs a scale in (0, 1]; taken as 1");
      } else {
        Log::Error(std::string(kTextureScalesFile) + ": " + (why.empty() ? "not a JSON object" : why) +
                   "; every texture is taken at its drawn size");
      }
    }
  }
  auto it = textureScales_->find(path);
  return it == textureScales_->end() ? 1.0f : it->second;
}

// A path that resolve refuses counts as not existing, so callers need not catch anything.
bool AssetDatabase::exists(const std::string& path) const {
  try {
    std::error_code ec;
    return fs::exists(path.starts_with('/') ? fs::path(path) : fs::path(resolve(path)), ec);
  } catch (const std::exception&) {
    return false;
  }
}

std::string AssetDatabase::readText(const std::string& path) const {
  // Counted before the read, so failed attempts are included.
  ++filesRead_;
  // An absolute path is taken as it is. LoadTemplate depends on this, as it passes a path it has
  // already resolved.
  const std::string file = path.starts_with('/') ? path : resolve(path);
  FileReadFailure why;
  auto bytes = ReadRegularFile(file, kMaxFileBytes, &why);
  if (!bytes) throw std::runtime_error(why.text);
  return std::move(*bytes);
}

Object* AssetDatabase::LoadOrThrow(const std::string& path, const TypeInfo& want) {
  // Templates stand for their root object or one of its components.
  if (want.isA(SceneObject::StaticType()) || want.isA(Component::StaticType())) {
    SceneObject* root = LoadTemplate(path);
    if (!root) throw std::runtime_error("cannot load object template " + QuoteForError(path));
    if (want.isA(SceneObject::StaticType())) return root;
    // With several fitting components, the first in the root's order is returned; children are not
    // searched.
    for (auto& c : root->components())
      if (c->type().isA(want)) return c.get();
    throw std::runtime_error("template " + QuoteForError(path) + " has no component of type " + want.name());
  }
  // The key holds the type asked for, which may be a base of the asset's real type. Asking for the
  // same file by a different fitting type misses here and is answered by the scan of owned_ below,
  // so both callers get the same object.
  std::string key = want.name() + "|" + path;
  if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
  // Any loaded asset at this path of a fitting type will do.
  for (auto& e : owned_)
    if (e.object && static_cast<Asset*>(e.object.get())->assetPath() == path && e.object->type().isA(want))
      return e.object.get();
  // Paths come from files: refuse any that leaves the assets folder before a
  // loader opens anything (assets added by the program are found above).
  (void)resolve(path);
  const Loader* loader = NearestFor(Loaders(), want);
  if (!loader) throw std::runtime_error("no loader for assets of type " + want.name());
  std::unique_ptr<Object> obj = (*loader)(*this, path);
  if (!obj) throw std::runtime_error("loader returned nothing for " + QuoteForError(path));
  if (!obj->type().isA(want))
    throw std::runtime_error("asset " + QuoteForError(path) + " is a " + obj->type().name() + ", not a " + want.name());
  Object* raw = obj.get();
  if (auto* a = dynamic_cast<Asset*>(raw)) a->assetPath_ = path;
  // A name set by the loader is kept. Otherwise "ui/icon.png" becomes "icon", and "a.asset.json"
  // becomes "a.asset", since only the last extension is removed.
  if (raw->name().empty()) raw->setName(fs::path(path).stem().string());
  // Assets that the loader itself loaded through the database have been appended by now, so they
  // stand before the one that uses them. Reload depends on this order.
  owned_.push_back({key, std::move(obj)});
  byKey_[key] = raw;
  return raw;
}

// Looks only at the exact type and path key and never loads. An asset stored under a derived type
// is not found by its base type here, although Load would return it.
Object* AssetDatabase::Find(const std::string& path, const TypeInfo& want) const {
  auto it = byKey_.find(want.name() + "|" + path);
  return it == byKey_.end() ? nullptr : it->second;
}

Object* AssetDatabase::Load(const std::string& path, const TypeInfo& want) {
  try {
    return LoadOrThrow(path, want);
  } catch (const std::exception& e) {
    Log::Error("Asset " + QuoteForError(path) + " (" + want.name() + "): " + e.what());
    RunReport::NoteRefused();
    return nullptr;
  }
}

// Takes ownership of the asset, which must not be null. Without a path it gets no key, so it can
// only be reached by pointer or through loadedObjects. A second asset with the same type and path
// takes over the key, while the first stays owned and alive.
Object* AssetDatabase::Add(std::unique_ptr<Object> asset, const std::string& path) {
  Object* raw = asset.get();
  if (auto* a = dynamic_cast<Asset*>(raw)) a->assetPath_ = path;
  std::string key = path.empty() ? "" : raw->type().name() + "|" + path;
  owned_.push_back({key, std::move(asset)});
  if (!key.empty()) byKey_[key] = raw;
  return raw;
}

// Destroys the asset, so pointers to it are dead afterwards. An object the database does not own
// is ignored.
void AssetDatabase::Unload(Object* asset) {
  for (auto it = owned_.begin(); it != owned_.end(); ++it)
    if (it->object.get() == asset) {
      if (!it->key.empty()) byKey_.erase(it->key);
      owned_.erase(it);
      return;
    }
}

std::vector<Object*> AssetDatabase::loadedObjects() const {
  std::vector<Object*> v;
  for (auto& e : owned_)
    if (e.object) v.push_back(e.object.get());
  return v;
}

std::string AssetDatabase::pathOf(const Object* o) const {
  if (auto* a = dynamic_cast<const Asset*>(o)) return a->assetPath();
  return "";
}

std::vector<Object*> AssetDatabase::LoadAllResources(const TypeInfo& type, const std::string& folder) {
  std::vector<Object*> out;
  fs::path dir = fs::path(fullPath("resources")) / folder;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  std::vector<std::string> files;
  for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
    std::string p = e.path().string();
    if (e.is_regular_file() && p.size() > 11 && p.ends_with(".asset.json"))
      files.push_back(fs::relative(e.path(), fs::path(root_)).string());
  }
  // Directory iteration has no fixed order, so sorting makes the load order and the result the
  // same on every run.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    // Peek at the type so that unrelated files are not reported as errors.
    Object* o = Load(f, SettingsAsset::StaticType());
    if (o && o->type().isA(type)) out.push_back(o);
  }
  return out;
}

AssetDatabase::LoadScope::LoadScope(AssetDatabase& db) : db_(db) {
  // Only the outermost scope resets the count, so a template and the templates nested in it share
  // one object budget.
  if (db_.loadsOpen_++ == 0) db_.loadObjects_ = 0;
}
AssetDatabase::LoadScope::~LoadScope() { --db_.loadsOpen_; }

void AssetDatabase::TakeLoadObjects(std::size_t n) {
  // Subtracting instead of adding means a huge n cannot wrap around and pass. This needs
  // loadObjects_ never to exceed the maximum, which holds because the count grows only after the
  // check. With 10 left, asking for 11 throws and leaves the count as it was.
  if (n > kMaxLoadObjects - loadObjects_)
    throw std::runtime_error("the load would make more than " + std::to_string(kMaxLoadObjects) +
                             " objects (templates, models and placements together); " +
                             std::to_string(loadObjects_) + " made, " + std::to_string(n) + " more asked for");
  loadObjects_ += n;
}

SceneObject* AssetDatabase::LoadTemplate(const std::string& path) {
  auto it = templates_.find(path);
  // A template whose scene has no root is cached as well, and gives null each time.
  if (it != templates_.end()) return it->second->roots().empty() ? nullptr : it->second->roots().front();
  // Noted before building, so Reload also recognises a template whose build failed. The list is
  // kept sorted for the binary searches here and in Reload.
  if (auto at = std::lower_bound(templatesAskedFor_.begin(), templatesAskedFor_.end(), path);
      at == templatesAskedFor_.end() || *at != path)
    templatesAskedFor_.insert(at, path);
  // A template is cached only once built, so one that uses itself (directly or
  // through others) would recurse without end: refuse it, naming the chain.
  if (std::find(templatesBuilding_.begin(), templatesBuilding_.end(), path) != templatesBuilding_.end()) {
    // If a uses b and b uses a, the list holds a and b when a is asked for again, and the message
    // reads "a" -> "b" -> "a".
    std::string chain;
    for (auto i = std::find(templatesBuilding_.begin(), templatesBuilding_.end(), path); i != templatesBuilding_.end(); ++i)
      chain += QuoteForError(*i) + " -> ";
    throw std::runtime_error("object templates use each other in a cycle: " + chain + QuoteForError(path));
  }
  // Stops long chains in which no path repeats, which the cycle check would let through.
  if (templatesBuilding_.size() >= static_cast<size_t>(kMaxTemplateDepth))
    throw std::runtime_error("object templates nested more than " + std::to_string(kMaxTemplateDepth) + " deep at " + QuoteForError(path));
  LoadScope load(*this);
  templatesBuilding_.push_back(path);
  // Removes the path on every way out, exceptions included. Left behind, it would make the next
  // attempt at this template look like a cycle.
  struct Pop {
    std::vector<std::string>& v;
    ~Pop() { v.pop_back(); }
  } pop{templatesBuilding_};
  auto scene = std::make_unique<Scene>(path, -1, Scene::Kind::Template);
  scene->setPath(path);  // the file may rename the scene; references to the template write the path
  std::string ext = fs::path(path).extension().string();
  // Lower-cased so that "Tree.GLB" finds the builder for ".glb". The unsigned char matters because
  // tolower is undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (auto b = TemplateBuilders().find(ext); b != TemplateBuilders().end()) {
    try {
      b->second(*this, path, *scene);
      TakeLoadObjects(scene->objects().size());  // a model's nodes (JSON templates count as they build)
    } catch (const std::exception& e) {
      throw std::runtime_error(QuoteForError(path) + ": " + e.what());
    }
    Scene* raw = scene.get();
    templates_[path] = std::move(scene);
    return raw->roots().empty() ? nullptr : raw->roots().front();
  }
  const std::string file = resolve(path);  // template paths come from files too
  std::string why;
  auto doc = ParseJsonText(readText(file), &why);
  if (!doc) throw std::runtime_error(QuoteForError(path) + " is not valid JSON: " + why);
  try {
    BuildSceneFromJson(*doc, *scene, *this);
  } catch (const LoadError& e) {
    throw std::runtime_error(QuoteForError(path) + ": " + e.what());
  }
  Scene* raw = scene.get();
  // Stored only after a successful build, so a template that failed is built afresh the next time
  // it is asked for.
  templates_[path] = std::move(scene);
  return raw->roots().empty() ? nullptr : raw->roots().front();
}

}  // namespace eng

namespace eng {

// The path must be spelled as it was when loaded, since it is compared as text.
AssetDatabase::ReloadResult AssetDatabase::Reload(const std::string& path) {
  ReloadResult r;
  if (std::binary_search(templatesAskedFor_.begin(), templatesAskedFor_.end(), path)) {
    // All templates are dropped, not just this one, because others may have been built from it.
    // Their scenes are retired instead of destroyed, so pointers to their objects stay valid until
    // the database goes.
    for (auto& [p, scene] : templates_) retiredTemplates_.push_back(std::move(scene));
    templates_.clear();
    r.templateChanged = true;
  }
  // Entries in load order: a texture comes before the sprites made of it.
  for (size_t i = 0; i < owned_.size(); ++i) {
    // Uses an index because a loader may add assets and make owned_ reallocate. The asset pointer
    // survives that, as the entry only holds a pointer to the object.
    Object* asset = owned_[i].object.get();
    auto* a = dynamic_cast<Asset*>(asset);
    if (!a || a->assetPath() != path) continue;
    const TypeInfo& type = asset->type();
    const Reloader* reload = NearestFor(Reloaders(), type);
    const Loader* loader = NearestFor(Loaders(), type);
    if (!reload || !loader) continue;
    try {
      // Calls the loader directly, since LoadOrThrow would return the cached object. The reloader
      // then gets the existing object together with the fresh one, so pointers held elsewhere
      // still lead to the same asset.
      std::unique_ptr<Object> fresh = (*loader)(*this, path);
      if (!fresh || !fresh->type().isA(type)) throw std::runtime_error("the file no longer holds a " + type.name());
      (*reload)(*asset, std::move(fresh));
      ++r.reloaded;
      Log::Info("Reloaded " + type.name() + " " + QuoteForError(path));
    } catch (const std::exception& e) {
      const std::string why = "Asset " + QuoteForError(path) + " (" + type.name() + "): " + e.what() + "; the last good version stays";
      Log::Error(why);
      r.error = why;
      break;  // the other assets of the file would read the same bad bytes
    }
  }
  return r;
}

}  // namespace eng
