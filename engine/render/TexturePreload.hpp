#pragma once
// Decodes the image files a scene file names on worker threads before the
// scene is built, so a load waits for the slowest file, not for all of them
// one after another. Files that fail are left to the normal load, which
// reports them.
#include <string>

namespace eng {

class Engine;

// Returns how many textures were added to the engine's asset database.
int PreloadSceneTextures(Engine& e, const std::string& scenePath, int threads = 0);
// Makes every later scene load of `e` preload its textures first.
void InstallTexturePreload(Engine& e);

}  // namespace eng
