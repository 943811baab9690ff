// The shared sample models (test data, never copied into assets/): every one
// loads without an error (what their skins and morphs do: gltf_skin_samples_test).
// Found through GLTF_SAMPLES_DIR (default: ../shared/gltf-samples beside the
// repository); skipped when absent, except under CI=true.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

fs::path SamplesDir() {
  // A variable set to nothing counts as unset.
  if (const char* env = std::getenv("GLTF_SAMPLES_DIR"); env && *env) return env;
  return fs::path(CG_SOURCE_DIR) / ".." / "shared" / "gltf-samples";
}

// Counts the object itself and everything below it, but only meshes that have indices.
size_t MeshesUnder(SceneObject& o) {
  size_t n = 0;
  if (auto* f = o.GetComponent<MeshFilter>(); f && f->mesh() && !f->mesh()->indices.empty()) ++n;
  for (int i = 0; i < o.transform().childCount(); ++i) n += MeshesUnder(o.transform().GetChild(i)->gameObject());
  return n;
}

TEST(GltfSamples, EveryModelLoadsWithoutAnError) {
  const fs::path dir = SamplesDir();
  if (!fs::is_directory(dir)) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "no sample models at " << dir << " (set GLTF_SAMPLES_DIR)";
    GTEST_SKIP() << "no sample models at " << dir << " (set GLTF_SAMPLES_DIR to run this)";
  }
  Engine e;
  // canonical throws on a missing path, so it has to come after the directory check.
  e.assets().setRoot(fs::canonical(dir).string());
  size_t models = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    // Buffers and images beside the models are passed over; the comparison is case-sensitive.
    if (ext != ".gltf" && ext != ".glb") continue;
    const std::string rel = fs::relative(entry.path(), dir).generic_string();
    SCOPED_TRACE(rel);
    ++models;
    // A new capture for each model, so an error is charged to the one that logged it.
    LogCapture log;
    SceneObject* tpl = nullptr;
    EXPECT_NO_THROW(tpl = e.assets().LoadTemplate(rel));
    // A load that threw leaves tpl null, and this ends the whole test: later models are not tried.
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
    EXPECT_GT(MeshesUnder(*tpl), 0u) << "draws something";
  }
  // Keeps a folder that exists but holds no models from passing.
  EXPECT_GT(models, 0u);
}

}  // namespace
