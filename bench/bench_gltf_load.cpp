// A glTF model with four 4096 x 4096 images, of which only one is read by a
// material that a node uses: the load of its template (file to objects, with
// the images it decodes), and the peak resident memory of one load
// (`peak_rss_mb`: the process's high-water mark, reset before each load) and
// the decoded image bytes the load leaves (`image_mb`).
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/ImageDecode.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr int kSide = 4096;
constexpr int kImages = 4;

struct Setup {
  fs::path root = fs::temp_directory_path() / ("cg_bench_gltf_" + std::to_string(::getpid()));
  Setup() {
    fs::create_directories(root);
    // Bands of colour: a large picture that compresses quickly.
    std::vector<unsigned char> px(size_t(kSide) * kSide * 4);
    for (size_t y = 0; y < size_t(kSide); ++y)
      for (size_t x = 0; x < size_t(kSide); ++x) {
        unsigned char* p = &px[(y * kSide + x) * 4];
        p[0] = static_cast<unsigned char>(x / 16), p[1] = static_cast<unsigned char>(y / 16), p[2] = 128, p[3] = 255;
      }
    stbi_write_png((root / "image0.png").c_str(), kSide, kSide, 4, px.data(), kSide * 4);
    for (int i = 1; i < kImages; ++i) fs::copy_file(root / "image0.png", root / ("image" + std::to_string(i) + ".png"));
    // One triangle, in a buffer of its own.
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    std::ofstream(root / "m.bin", std::ios::binary).write(reinterpret_cast<const char*>(pos), sizeof pos)
        .write(reinterpret_cast<const char*>(uv), sizeof uv);
    std::string images, textures, materials;
    for (int i = 0; i < kImages; ++i) {
      const std::string n = std::to_string(i), sep = i ? ", " : "";
      images += sep + R"({"uri": "image)" + n + R"(.png"})";
      textures += sep + R"({"source": )" + n + "}";
      materials += sep + R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": )" + n + "}}}";
    }
    std::ofstream(root / "m.gltf") << R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 0}]}],
      "materials": [)" + materials + R"(], "textures": [)" + textures + R"(], "images": [)" + images + R"(],
      "buffers": [{"uri": "m.bin", "byteLength": 60}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 24}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"}]})";
  }
  ~Setup() { fs::remove_all(root); }
};

// The process's peak resident set since the last reset, in MiB.
double PeakRssMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_LoadModelWithUnusedImages(benchmark::State& state) {
  static Setup s;
  Log::SetConsoleEnabled(false);
  double peak = 0, images = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Engine e;
      e.assets().setRoot(s.root.string());
      ResetPeakRss();
      state.ResumeTiming();
      SceneObject* tpl = e.assets().LoadTemplate("m.gltf");
      benchmark::DoNotOptimize(tpl);
      state.PauseTiming();
      if (!tpl) return state.SkipWithError("the model did not load");
      peak = std::max(peak, PeakRssMb());
      images = double(ImageBytesInUse()) / (1 << 20);
    }
    state.ResumeTiming();
  }
  state.counters["peak_rss_mb"] = peak;
  state.counters["image_mb"] = images;
}
BENCHMARK(BM_LoadModelWithUnusedImages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
