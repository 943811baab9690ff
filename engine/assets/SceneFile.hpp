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

// Builds the objects of `text` into `into` without running any creation step.
// Throws LoadError (with the JSON path) on bad data. A serialized dictionary
// whose lists do not pair up is logged (naming `file`, else the scene's name)
// and keeps the entries rebuilt before the error; the rest still loads.
void BuildSceneFromJson(const Json& doc, Scene& into, AssetDatabase& assets, const std::string& file = "");
// The asset paths a scene document names, each list sorted and without
// repeats: string values ending in ".png" (textures), ".gltf"/".glb"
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
struct ReadContext;
using SceneSectionReader = std::function<void(const Json& value, Scene& into, ReadContext& ctx)>;
void RegisterSceneSection(const std::string& key, SceneSectionReader reader);

// Settings assets: {"type": "Name", "fields": {...}}.
std::unique_ptr<Object> LoadSettingsAsset(AssetDatabase& db, const std::string& path);

}  // namespace eng
