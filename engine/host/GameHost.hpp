#pragma once
// Starting the engine for a game: the one ordered boot that the game, the
// browser build, the soak run and the render benchmark share.
//   1. GameHost::LoadProject(config): assets root, baked textures, project
//      file (before any output exists, so a bad assets folder is reported first);
//   2. make the output (window or headless context);
//   3. GameHost host(config); host.Start(): the engine, its scene-file loader
//      with the texture preload, the project applied, screen and device,
//      input, audio, drawing into the output, scene-loaded callbacks, seed,
//      the first scene.
// The output must outlive the host: the engine frees GPU resources when it ends.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/DeviceProfile.hpp"
#include "engine/runtime/SceneLoadResult.hpp"

namespace eng {

class Engine;
class RenderOutput;
class Scene;

struct EngineConfig {
  std::string assetsRoot;  // empty: AssetDatabase::DefaultRoot()
  // Baked textures stand in for the PNGs of one assets folder (native builds);
  // both empty: none.
  std::string bakedTexturesFor, bakedTextures;

  RenderOutput* output = nullptr;  // null: nothing is drawn
  // Sets the screen (size, safe area); empty: the output's size.
  std::function<void()> screen;
  std::optional<DeviceProfile> device;  // after the screen: a phone's screen is its own

  enum class Sound { OnFirstUse, OpenNow, Silent };
  Sound sound = Sound::OnFirstUse;  // Silent for headless runs

  std::vector<std::function<void(Engine&, Scene&)>> sceneLoaded;
  std::optional<int> seed;  // the engine random's
  // Scenes are loaded to be looked at or saved, not played (Engine::setDesignerTime).
  bool designerTime = false;

  int firstScene = 0;  // build index; -1 loads none
  // Loads the first scene instead of `firstScene` (a scene given by path).
  std::function<SceneLoadResult(Engine&)> loadFirstScene;
};

class GameHost {
 public:
  // False when the project file cannot be read (logged).
  static bool LoadProject(const EngineConfig& config);

  explicit GameHost(EngineConfig config);
  ~GameHost();  // stops drawing into the output, then ends the engine
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  // Boots the engine in order; the first scene's status.
  SceneLoadResult Start();
  Engine& engine() { return *engine_; }

 private:
  EngineConfig config_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace eng
