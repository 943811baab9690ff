// Scene files and object templates: bytes -> JSON -> objects. Built into a
// template scene, so no behaviour runs; asset references resolve against the
// real assets folder (and must never leave it).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Scene.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static eng::LogCapture quiet;  // loaders log; keep the fuzzer's output readable
  static eng::Engine engine;
  quiet.clear();
  auto doc = eng::ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  eng::Scene scene("fuzz", -1, eng::Scene::Kind::Template);
  try {
    eng::BuildSceneFromJson(*doc, scene, engine.assets());
  } catch (const eng::LoadError&) {
  }
  return 0;
}
