/*
 * Turns an EngineConfig into a running engine. LoadProject sets the asset root and reads the
 * project that Start later applies to this host's engine, so it has to run first. Start finishes
 * all setup before it loads a scene, and returns that load's result.
 */
#include "engine/host/GameHost.hpp"

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/BakedTexture.hpp"
#include "engine/render/TexturePreload.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/runtime/Screen.hpp"

namespace eng {

bool GameHost::LoadProject(const EngineConfig& c) {
  // Comes before Load because the project path is built from the default root: "game" gives
  // "game/project.json".
  if (!c.assetsRoot.empty()) AssetDatabase::SetDefaultRoot(c.assetsRoot);
  if (!c.bakedTextures.empty()) SetBakedTextureFolder(c.bakedTexturesFor, c.bakedTextures);
  return Project::Current().Load(AssetDatabase::DefaultRoot() + "/project.json");
}

GameHost::GameHost(EngineConfig config) : config_(std::move(config)), engine_(std::make_unique<Engine>()) {}

GameHost::~GameHost() {
  // The engine is still alive here, since members are destroyed after this body.
  if (auto* r = engine_->FindSystem<RenderSystem>()) r->Attach(nullptr);
}

SceneLoadResult GameHost::Start() {
  Engine& e = *engine_;
  InstallSceneFileLoader(e, [](Engine& en, const SceneAssetRefs& refs) { PreloadSceneTextures(en, refs); });
  Project::Current().Apply(e);
  if (config_.screen)
    config_.screen();
  else if (config_.output)
    Screen::SetSize(config_.output->width(), config_.output->height());
  if (config_.device) Device::Use(*config_.device);
  e.System<InputSystem>();
  if (config_.sound == EngineConfig::Sound::Silent)
    e.System<AudioSystem>().UseSilent();
  else if (config_.sound == EngineConfig::Sound::OpenNow)
    e.System<AudioSystem>().backend();
  if (config_.output) e.System<RenderSystem>().Attach(config_.output);
  // Registered before the first load so that scene reaches them too; cb is copied, the engine only
  // referenced.
  for (auto& cb : config_.sceneLoaded) e.sceneLoadedCallbacks().push_back([&e, cb](Scene& s) { cb(e, s); });
  if (config_.seed) Random::InitState(*config_.seed);
  e.setDesignerTime(config_.designerTime);
  // The function wins over the index; without it, 0 loads build index 0 and -1 falls through to an
  // empty result.
  if (config_.loadFirstScene) return config_.loadFirstScene(e);
  if (config_.firstScene >= 0) return e.LoadSceneNow(config_.firstScene);
  return {};
}

}  // namespace eng
