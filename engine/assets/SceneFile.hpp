#pragma once
// Scene files and object templates in JSON (see docs/SCENE_FORMAT.md).
#include <string>

#include "engine/reflect/TypeInfo.hpp"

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
// Parses and builds; on error logs one line naming the file and JSON path and returns false.
bool LoadSceneFile(Engine& engine, const std::string& path, Scene& into);
// Makes `engine` load scene files in this format (done by the composition root).
void InstallSceneFileLoader(Engine& engine);

// Settings assets: {"type": "Name", "fields": {...}}.
std::unique_ptr<Object> LoadSettingsAsset(AssetDatabase& db, const std::string& path);

}  // namespace eng
