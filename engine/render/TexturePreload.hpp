#pragma once
// Decodes the image files a scene file names on worker threads before the
// scene is built, so a load waits for the slowest file, not for all of them
// one after another. Files that fail are left to the normal load, which
// reports them. The scene-file loader calls it with the references of the
// document it parsed (InstallSceneFileLoader's preload; engine/host does it).
#include "engine/assets/SceneFile.hpp"

namespace eng {

class Engine;

// Decodes refs.textures not loaded yet; returns how many textures were added
// to the engine's asset database. Ids follow the path order.
int PreloadSceneTextures(Engine& e, const SceneAssetRefs& refs, int threads = 0);

}  // namespace eng
