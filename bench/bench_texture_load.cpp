// The largest texture of the colouring scene (2400 x 3600) from its file to
// the GPU with every mip level: decoding the PNG against reading its baked
// form. Both include the driver's copy (glFinish), which is the floor either
// way; `baked_vs_png` is the ratio of the two in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/assets/FileRead.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/gl/GlTextures.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/render/BakedTexture.hpp"
#include "engine/render/Texture.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Setup {
  std::unique_ptr<HeadlessContext> ctx;
  fs::path root;
  std::string png, path;
  double pngSeconds = 0;
  Setup() {
    std::string why;
    ctx = HeadlessContext::Create(64, 64, &why);
    png = *ReadRegularFile(CG_SOURCE_DIR "/assets/sprites/backdrop.png", std::size_t{256} << 20);
    root = fs::temp_directory_path() / ("cg_bench_baked_" + std::to_string(::getpid()));
    fs::create_directories(root / "assets");
    fs::create_directories(root / "baked");
    std::ofstream(root / "assets/b.png", std::ios::binary) << png;
    std::ofstream(root / "baked/b.png.gputex", std::ios::binary) << BakedTexture::Bake(DecodeImage(png, "b"), png);
    path = fs::canonical(root / "assets/b.png").string();
  }
  ~Setup() { fs::remove_all(root); }
};
Setup& S() {
  static Setup s;
  return s;
}

void ToGpu(benchmark::State& state, bool baked) {
  Setup& s = S();
  if (!s.ctx) return state.SkipWithError("no headless GL context");
  SetBakedTextureFolder(baked ? (s.root / "assets").string() : std::string(), (s.root / "baked").string());
  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    gl::GlTextures textures;
    auto t = Texture::FromFile(s.png, "b.png", s.path);
    if (static_cast<bool>(t->baked()) != baked) return state.SkipWithError("baked form not used as asked");
    benchmark::DoNotOptimize(textures.Get(*t));
    glFinish();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  SetBakedTextureFolder({}, {});
  const double per = total / static_cast<double>(state.iterations());
  if (!baked) s.pngSeconds = per;
  if (baked && s.pngSeconds > 0) state.counters["baked_vs_png"] = per / s.pngSeconds;
}

void BM_PngToGpu(benchmark::State& state) { ToGpu(state, false); }
void BM_BakedToGpu(benchmark::State& state) { ToGpu(state, true); }
BENCHMARK(BM_PngToGpu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BakedToGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
