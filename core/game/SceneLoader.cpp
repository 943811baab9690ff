/*
 * Detaches its object from any parent and marks it to survive loads, then initializes the
 * publisher SDK; the scene change waits for the first frame, after that setup.
 */
#include "core/game/SceneLoader.hpp"

#include "engine/platform/publisher/PublisherSdk.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"

CG_DEFINE_TYPE(SceneLoader, eng::Behaviour, "SceneLoader") {}

void SceneLoader::OnCreate() {
  eng::Engine& e = eng::Engine::Current();
  if (transform().parent()) transform().SetParent(nullptr, true);
  e.DontDestroyOnLoad(gameObject());
  eng::PublisherSdk::Initialize();
}

void SceneLoader::OnFirstFrame() { eng::Engine::Current().LoadScene(1); }
