#pragma once
// Scene files and object templates in JSON (see docs/SCENE_FORMAT.md).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/reflect/TypeInfo.hpp"
#include "engine/runtime/SceneLoadResult.hpp"

namespace eng {

class Engine;
class Scene;
class AssetDatabase;

// Objects nest at most this deep (a root is level 1); deeper is a load error.
inline constexpr int kMaxObjectDepth = 1000;
// A transform's position and rotation numbers, and its scale, lie within
// these (NaN and infinities never do); a file past them is refused. A scale
// of 3e38 would turn every size under it into an infinity.
inline constexpr double kMaxScenePosition = 1e9;
inline constexpr double kMaxSceneScale = 1e6;

// Builds the objects of `text` into `into` without running any creation step.
// Throws LoadError (with the JSON path) on bad data. A serialized dictionary
// whose lists do not pair up is logged (naming `file`, else the scene's name)
// and keeps the entries rebuilt before the error; the rest still loads.
void BuildSceneFromJson(const Json& doc, Scene& into, AssetDatabase& assets, const std::string& file = "");
// The asset paths a scene document names, each list sorted and without
// repeats: string values ending in ".png", ".jpg" or ".jpeg" (textures), ".gltf"/".glb"
// (models), and "templates/....json" (object templates). Only the scene's own
// document: what its templates name is not included.
struct SceneAssetRefs {
  std::vector<std::string> textures, templates, models;
};
SceneAssetRefs CollectSceneAssets(const Json& doc);
// Runs between parsing a scene file and building it (the texture preload).
using ScenePreload = std::function<void(Engine&, const SceneAssetRefs&)>;

// Reads the file once, parses it, hands its asset references to `preload`
// (when given) and builds. A failure's error names the file and the JSON path.
SceneLoadResult LoadSceneFile(Engine& engine, const std::string& path, Scene& into, const ScenePreload& preload = {});
// The document a scene was built from, kept in the scene's data under
// kSceneDocumentKey (as a shared_ptr<SceneDocument>) while KeepSceneDocuments
// is on: the text as read, parsed, and the JSON pointer of the entry each
// object and component was built from, by instance id. Objects a template
// instance brought have no entry of their own (their instance does).
struct SceneDocument {
  std::string file;
  std::shared_ptr<Json> doc;
  std::unordered_map<uint64_t, std::string> entries;
  bool edited = false;  // changed since it was read or last saved
};
inline constexpr const char* kSceneDocumentKey = "sceneDocument";
// Process-wide, off by default: the inspector turns it on (a load then keeps
// its parsed document instead of dropping it).
void KeepSceneDocuments(bool on);
bool KeepingSceneDocuments();

// Makes `engine` load scene files in this format, with `preload` before each
// build. The composition root calls it once (engine/host/GameHost does).
void InstallSceneFileLoader(Engine& engine, ScenePreload preload = {});

// A top-level key of scene files beside "name" and "objects", read by the
// subsystem that owns it (the render settings) into the scene being built.
// Errors thrown through `ctx` fail the whole load, as for objects.
// Its writer sets `out` to the section's value for a saved scene, or leaves
// it null to write none (say, when everything is at its default).
struct ReadContext;
struct WriteContext;
using SceneSectionReader = std::function<void(const Json& value, Scene& into, ReadContext& ctx)>;
using SceneSectionWriter = std::function<void(const Scene& scene, Json& out, WriteContext& ctx)>;
void RegisterSceneSection(const std::string& key, SceneSectionReader reader, SceneSectionWriter writer = {});
// The sections a saved `scene` carries, in key order (the scene writer's).
std::vector<std::pair<std::string, Json>> WriteSceneSections(const Scene& scene, WriteContext& ctx);

// What a load keeps for saving the scene again (SceneWriter.hpp), by instance
// id (never reused, so a destroyed object leaves only a stale entry): the id
// each object had in the file, and the template path of each placed copy's root.
struct SceneFileRecord {
  std::unordered_map<uint64_t, int64_t> ids;
  std::unordered_map<uint64_t, std::string> templates;
  // Per placed copy (its root's instance id): the override keys its entry gave.
  std::unordered_map<uint64_t, std::vector<std::string>> overrides;
  static SceneFileRecord& Of(Scene& scene);             // made empty on first use
  static const SceneFileRecord* Find(const Scene& scene);  // null: none kept
};

// Settings assets: {"type": "Name", "fields": {...}}.
std::unique_ptr<Object> LoadSettingsAsset(AssetDatabase& db, const std::string& path);

}  // namespace eng
