// The sample models drawn headless under one framing and lighting rule, with
// colours probed where each model's reference picture shows something telling.
// Set GLTF_SAMPLES_DIR to the samples folder (default: <repo>/../shared/gltf-samples);
// without it the test skips, except under CI=true. CG_TEST_SHOTS=DIR writes
// each render as DIR/<Model>.png, to compare with the reference by eye.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ImageDecode.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

struct Rgb {
  int r, g, b;
};

// A place in the picture (fractions of width and height from the top-left, as
// one reads the reference) and the colour expected there.
struct Probe {
  const char* model;
  const char* what;
  float x, y;
  Rgb want;
  int tolerance;
  bool jpeg = false;  // the model's textures are JPEG
  bool fromBelow = false;  // the camera on -y looking up instead of on +z
};

// clang-format off
const Probe kProbes[] = {
    // Unlit: the factors' linear orange and blue come out as the file's authors picked them.
    {"UnlitTest", "orange sphere", 0.27f, 0.50f, {255, 128, 0}, 8},
    {"UnlitTest", "blue sphere", 0.73f, 0.50f, {0, 128, 255}, 8},
    {"UnlitTest", "background", 0.03f, 0.05f, {40, 40, 48}, 2},
    {"BoxTextured", "the logo's sky (a decoded sRGB texture)", 0.50f, 0.30f, {112, 175, 224}, 30},
    {"BoxTextured", "the logo's hills", 0.50f, 0.80f, {97, 138, 50}, 30},
    // Double-sided: the back face drawn and lit with the flipped normal.
    {"TwoSidedPlane", "seen from below: the wood, lit", 0.50f, 0.50f, {150, 80, 50}, 60, false, true},
    {"MetalRoughSpheresNoTextures", "smooth metal reflects the environment, not black", 0.16f, 0.12f, {100, 100, 100}, 45},
    {"MetalRoughSpheresNoTextures", "rough white dielectric", 0.867f, 0.81f, {215, 215, 215}, 35},
    // Each cell shows a green check (or a solid green square) when its sampler is right, a red cross when not.
    {"TextureSettingsTest", "clamp s: the edge's green", 0.52f, 0.40f, {35, 202, 35}, 40},
    {"TextureSettingsTest", "clamp t: the edge's green", 0.52f, 0.48f, {35, 202, 35}, 40},
    {"TextureSettingsTest", "mirror s: the check", 0.531f, 0.795f, {35, 202, 35}, 60},
    {"TextureSettingsTest", "mirror t: the check", 0.522f, 0.885f, {35, 202, 35}, 60},
    {"EmissiveStrengthTest", "strength 1: the factor's blue", 0.20f, 0.43f, {89, 188, 243}, 25},
    {"EmissiveStrengthTest", "strength 16: saturated", 0.775f, 0.43f, {255, 255, 255}, 8},
    // JPEG textures: the MASK panels show the marble wall behind them above the cutoff.
    {"AlphaBlendModeTest", "MASK 0.25 above the cutoff: the wall behind", 0.50f, 0.35f, {200, 195, 185}, 50, true},
    {"AlphaBlendModeTest", "OPAQUE ignores alpha: the stripes", 0.23f, 0.55f, {60, 120, 110}, 70, true},
};
// clang-format on

constexpr Rgb kBackground{40, 40, 48};
constexpr int kWidth = 320;

fs::path SamplesDir() {
  if (const char* d = std::getenv("GLTF_SAMPLES_DIR"); d && *d) return d;
  return fs::path(CG_SOURCE_DIR) / ".." / "shared" / "gltf-samples";
}

bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// True when images in JPEG decode here (the decoder may not be built in).
bool CanDecodeJpeg(const fs::path& jpeg) {
  std::ifstream in(jpeg, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  try {
    return DecodeImage(bytes, jpeg.string()).width > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// The reference picture's height for kWidth, so relative places agree
// (PNG: the header; JPEG: the first frame marker).
int HeightFor(const fs::path& modelDir) {
  for (const char* name : {"screenshot.png", "screenshot.jpg"}) {
    std::ifstream in(modelDir / "screenshot" / name, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    auto be16 = [&](size_t at) { return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]); };
    int w = 0, h = 0;
    if (b.size() >= 24 && b.compare(1, 3, "PNG") == 0) {
      w = be16(18), h = be16(22);
    } else {
      for (size_t at = 2; at + 9 < b.size();) {
        if (static_cast<unsigned char>(b[at]) != 0xff) break;
        const unsigned m = static_cast<unsigned char>(b[at + 1]);
        if (m >= 0xc0 && m <= 0xc3) {
          h = be16(at + 5), w = be16(at + 7);
          break;
        }
        at += 2 + static_cast<size_t>(be16(at + 2));
      }
    }
    if (w > 0 && h > 0) return std::max(16, kWidth * h / w);
  }
  return kWidth;
}

struct Render {
  std::string error;  // why nothing was drawn
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // top row first, as the file's
  Rgb at(float fx, float fy) const {
    int x = std::clamp(static_cast<int>(fx * w), 0, w - 1), y = std::clamp(static_cast<int>(fy * h), 0, h - 1);
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

// One rule for every model: the camera on the model's +z (glTF's axes: our
// -z) looking at the centre of its bounds, far enough for them to fit; a
// white sun over the camera's shoulder and a grey ambient.
Render Draw(const fs::path& modelDir, const std::string& model, bool fromBelow) {
  const int w = kWidth, h = HeightFor(modelDir);
  auto failed = [](std::string why) {
    Render r;
    r.error = std::move(why);
    return r;
  };
  std::string why;
  auto ctx = HeadlessContext::Create(w, h, &why);
  if (!ctx) return failed("no headless OpenGL: " + why);
  auto engine = std::make_unique<Engine>();
  Screen::SetSize(w, h);
  engine->System<RenderSystem>().Attach(ctx.get());
  engine->assets().setRoot((modelDir / "glTF").string());
  SceneObject* tpl = nullptr;
  try {
    tpl = engine->assets().LoadTemplate(model + ".gltf");
  } catch (const std::exception& e) {
    return failed(model + " does not load: " + e.what());
  }
  if (!tpl) return failed(model + " does not load");
  SceneObject* copy = engine->Clone(*tpl);
  Bounds b;
  bool any = false;
  for (MeshRenderer* r : copy->GetComponentsInChildren<MeshRenderer>()) {
    Bounds rb = r->bounds();
    if (!any) b = rb;
    Vector3 a = b.min(), c = b.max(), ra = rb.min(), rc = rb.max();
    b.SetMinMax({std::min(a.x, ra.x), std::min(a.y, ra.y), std::min(a.z, ra.z)},
                {std::max(c.x, rc.x), std::max(c.y, rc.y), std::max(c.z, rc.z)});
    any = true;
  }
  const float fov = 45, t = std::tan(fov * 0.5f * math::Deg2Rad), aspect = static_cast<float>(w) / h;
  const Vector3 e = b.extents;
  auto* camObj = engine->CreateObject("Camera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographic = false;
  cam->fieldOfView = fov;
  cam->backgroundColor = {kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1};
  float dist;
  Vector3 dir;
  if (fromBelow) {
    dist = std::max(e.z / t, e.x / (t * aspect)) + e.y;
    dir = {0, -1, 0};
    camObj->transform().setRotation(Quaternion::LookRotation({0, 1, 0}, {0, 0, 1}));
  } else {
    dist = std::max(e.y / t, e.x / (t * aspect)) + e.z;
    dir = {0, 0, -1};
    camObj->transform().setRotation(Quaternion::LookRotation({0, 0, 1}));
  }
  camObj->transform().setPosition(b.center + dir * (dist * 1.1f));
  cam->farClipPlane = dist * 4 + 10;
  cam->nearClipPlane = std::max(0.01f, dist * 0.01f);
  auto* sun = engine->CreateObject("Sun");
  sun->transform().setRotation(Quaternion::LookRotation((Vector3{0.3f, -0.5f, 0} - dir).normalized()));
  sun->AddComponent<Light>()->lightType = LightType::Directional;
  RenderSettings::Get().ambientLight = {0.45f, 0.45f, 0.45f, 1};
  engine->Tick(1.0f / 60);
  Render out{{}, w, h, ctx->ReadPixels()};
  if (const char* dir = std::getenv("CG_TEST_SHOTS")) WritePng(std::string(dir) + "/" + model + (fromBelow ? "-below" : "") + ".png", w, h, out.rgba, nullptr);
  engine.reset();
  return out;
}

TEST(GltfSamples, ColoursAtTheReferencePicturesPlaces) {
  const fs::path dir = SamplesDir();
  if (!fs::is_directory(dir)) {
    if (UnderCi()) FAIL() << "no sample models at " << dir << " (set GLTF_SAMPLES_DIR)";
    GTEST_SKIP() << "no sample models at " << dir << " (set GLTF_SAMPLES_DIR to run this)";
  }
  LogCapture quiet;
  const bool jpeg = CanDecodeJpeg(dir / "AlphaBlendModeTest" / "glTF" / "MatBed_baseColor.jpg");
  std::map<std::string, Render> renders;
  int skipped = 0;
  for (const Probe& p : kProbes) {
    SCOPED_TRACE(std::string(p.model) + ": " + p.what);
    if (p.jpeg && !jpeg) {
      ++skipped;  // its JPEG textures do not decode in this build
      continue;
    }
    const std::string key = std::string(p.model) + (p.fromBelow ? "#below" : "");
    if (!renders.count(key)) renders[key] = Draw(dir / p.model, p.model, p.fromBelow);
    const Render& r = renders[key];
    if (!r.error.empty()) ADD_FAILURE() << r.error;
    if (!r.error.empty()) continue;
    Rgb got = r.at(p.x, p.y);
    EXPECT_TRUE(std::abs(got.r - p.want.r) <= p.tolerance && std::abs(got.g - p.want.g) <= p.tolerance &&
                std::abs(got.b - p.want.b) <= p.tolerance)
        << "at (" << p.x << ", " << p.y << ") got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
        << p.want.r << ", " << p.want.g << ", " << p.want.b << ") +- " << p.tolerance;
  }
  if (skipped) std::cout << "[ NOTE ] " << skipped << " probes skipped: no JPEG decoder in this build\n";
  // Asked for pictures: every model, for the gallery (docs/gltf-gallery.png).
  if (std::getenv("CG_TEST_SHOTS"))
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string model = entry.path().filename().string();
      if (renders.count(model) || renders.count(model + "#below") ||
          !fs::exists(entry.path() / "glTF" / (model + ".gltf")))
        continue;
      Render r = Draw(entry.path(), model, false);
      if (!r.error.empty()) std::cout << "[ NOTE ] " << r.error << "\n";
    }
}

}  // namespace
