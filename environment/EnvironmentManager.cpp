/*
 * Registers the fields of two behaviours for reflection and, on the manager's first frame, hands
 * one randomly picked preset to the setter and has it applied.
 */
#include "environment/EnvironmentManager.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"

CG_DEFINE_TYPE(EnvironmentManager, eng::Behaviour, "EnvironmentManager") {
  b.field("env", &EnvironmentManager::env, eng::kSerializeField);
  b.field("envSet", &EnvironmentManager::envSet, eng::kSerializeField);
  b.field("isActive", &EnvironmentManager::isActive, eng::kSerializeField);
}

CG_DEFINE_TYPE(BackgroundGenerator, eng::Behaviour, "BackgroundGenerator") {
  b.field("element", &BackgroundGenerator::element);
}

void EnvironmentManager::OnFirstFrame() {
  if (!isActive) return;
  if (env.empty()) {
    // Nothing to choose from: keep the designer-set look rather than index past the list.
    eng::Log::Error("EnvironmentManager: isActive is set but env holds no preset; the setter keeps its own");
    return;
  }
  // Relies on Range leaving out its upper bound: with three presets the index must be 0, 1 or 2.
  // The preset is stored first because SetEnvironment reads it from the setter.
  envSet->environment = env[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(env.size())))];
  envSet->SetEnvironment();
}
