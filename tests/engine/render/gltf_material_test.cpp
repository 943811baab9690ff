// The glTF importer's material mapping: factors, maps, samplers, texture
// transforms and extensions, into MaterialData and then into materials.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/GltfModel.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Encodes the triangle and the PNG for Model's data URIs. Empty input gives an empty string.
std::string Base64(const std::string& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size is unsigned: size - 2 would wrap round for inputs shorter
  // than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    // The casts matter where char is signed: a byte of 0xff would otherwise widen to a negative
    // number and spoil the bits above it. Bytes 1, 2, 3 make 0x010203, cut into 0, 16, 8, 3, which
    // is "AQID".
    unsigned v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += k[(v >> s) & 63];
  }
  // One byte left over fills two characters, two bytes fill three, and "=" pads the group to four.
  // A lone byte 1 gives 0, 16 and so "AQ==".
  if (i + 1 == in.size()) {
    unsigned v = uint8_t(in[i]) << 16;
    out += k[(v >> 18) & 63], out += k[(v >> 12) & 63], out += "==";
  } else if (i + 2 == in.size()) {
    unsigned v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += k[(v >> 18) & 63], out += k[(v >> 12) & 63], out += k[(v >> 6) & 63], out += '=';
  }
  return out;
}

// One 2 x 2 image behind three textures: a mirrored / clamped point
// sampler, the default sampler, and no sampler; a material using all the
// glTF features we map, and one with none.
nlohmann::json Model() {
  std::string png;
  // Top row red, green; bottom row blue, white. Four different texels let a test tell a flipped or
  // shifted copy from a right one.
  const unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  stbi_write_png_to_func([](void* ctx, void* data, int n) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), n); },
                         &png, 2, 2, 4, px, 8);
  using J = nlohmann::json;
  // The scalar factors differ from glTF's defaults (alphaCutoff 0.3 against 0.5, strength 4
  // against 1), so a field the importer dropped cannot pass by chance.
  J lit = {{"name", "Lit"},
           {"pbrMetallicRoughness",
            {{"baseColorFactor", {0.5, 0.2, 1, 0.5}},
             {"metallicFactor", 0.25},
             {"roughnessFactor", 0.75},
             {"baseColorTexture",
              {{"index", 0},
               {"extensions", {{"KHR_texture_transform", {{"offset", {0.5, 0}}, {"scale", {2, 3}}, {"rotation", 1.5}, {"texCoord", 1}}}}}}},
             {"metallicRoughnessTexture", {{"index", 1}}}}},
           {"normalTexture", {{"index", 2}, {"scale", 0.5}}},
           {"occlusionTexture", {{"index", 1}, {"strength", 0.8}, {"texCoord", 1}}},
           {"emissiveTexture", {{"index", 0}}},
           {"emissiveFactor", {1, 0.5, 0}},
           {"extensions", {{"KHR_materials_emissive_strength", {{"emissiveStrength", 4}}}}},
           {"alphaMode", "MASK"},
           {"alphaCutoff", 0.3},
           {"doubleSided", true}};
  // One triangle drawn with each material: only used materials' images are decoded.
  const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Nine floats of 4 bytes are the 36 bytes that the buffer and its view declare below; change the
  // triangle and those lengths, the count and the min and max must follow.
  const std::string triBytes(reinterpret_cast<const char*>(tri), sizeof tri);
  J prims = J::array();
  // k is the material's index, so a fourth material needs a fourth primitive to count as used.
  for (int k = 0; k < 3; ++k) prims.push_back({{"attributes", {{"POSITION", 0}}}, {"material", k}});
  // A braced list whose entries are all string-and-value pairs becomes a JSON object, so an array
  // of one object needs one more pair of braces. Empty objects are spelled J::object() because {}
  // would be null.
  return {{"asset", {{"version", "2.0"}}},
          {"buffers", {{{"byteLength", 36}, {"uri", "data:application/octet-stream;base64," + Base64(triBytes)}}}},
          {"bufferViews", {{{"buffer", 0}, {"byteLength", 36}}}},
          {"accessors", {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"},
                          {"min", {0, 0, 0}}, {"max", {1, 1, 0}}}}},
          {"meshes", {{{"primitives", prims}}}},
          {"nodes", {{{"mesh", 0}}}},
          {"images", {{{"uri", "data:image/png;base64," + Base64(png)}}}},
          {"samplers", {{{"wrapS", 33648}, {"wrapT", 33071}, {"magFilter", 9728}, {"minFilter", 9728}}, J::object()}},
          {"textures", {{{"source", 0}, {"sampler", 0}}, {{"source", 0}, {"sampler", 1}}, {{"source", 0}}}},
          {"materials", {lit, {{"name", "Plain"}}, {{"name", "Flat"}, {"extensions", {{"KHR_materials_unlit", J::object()}}}}}}};
}

// Buffer and image travel inside the document as data URIs, so the text alone is enough to parse.
// An importer error passes through to the caller as an exception.
GltfModelData Parse(const nlohmann::json& doc) {
  const std::string text = doc.dump();
  return ParseGltf(reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr);
}

TEST(GltfMaterials, FactorsMapsSamplersAndTransformsAreRead) {
  GltfModelData m = Parse(Model());
  ASSERT_EQ(m.materials.size(), 3u);
  const auto& lit = m.materials[0];
  EXPECT_EQ(lit.baseColor, (Color{0.5f, 0.2f, 1, 0.5f}));  // as the file says: linear
  EXPECT_FLOAT_EQ(lit.metallic, 0.25f);
  EXPECT_FLOAT_EQ(lit.roughness, 0.75f);
  EXPECT_FLOAT_EQ(lit.normalScale, 0.5f);
  EXPECT_FLOAT_EQ(lit.occlusionStrength, 0.8f);
  // Factor and strength stay apart: the colour is not multiplied up to (4, 2, 0).
  EXPECT_EQ(lit.emissive, (Color{1, 0.5f, 0, 1}));
  EXPECT_FLOAT_EQ(lit.emissiveStrength, 4);
  // 1 is MASK; the plain material below has 0, glTF's default OPAQUE.
  EXPECT_EQ(lit.alphaMode, 1);
  EXPECT_FLOAT_EQ(lit.alphaCutoff, 0.3f);
  EXPECT_TRUE(lit.doubleSided);
  EXPECT_EQ(lit.baseColorTexture.uv, 1);  // the transform's texCoord wins
  EXPECT_FLOAT_EQ(lit.baseColorTexture.scale[1], 3);
  EXPECT_FLOAT_EQ(lit.baseColorTexture.offset[0], 0.5f);
  EXPECT_FLOAT_EQ(lit.baseColorTexture.rotation, 1.5f);
  EXPECT_EQ(lit.occlusionTexture.uv, 1);

  // One texture per image and settings: the colour maps share one (sRGB,
  // sampler 0), the data maps another (linear, default sampling).
  ASSERT_EQ(m.textures.size(), 2u);
  EXPECT_EQ(lit.baseColorTexture.texture, lit.emissiveTexture.texture);
  // These slots name glTF textures 1 and 2, whose samplers are empty and absent. Both mean default
  // sampling, so the two collapse into one; with the colour texture that makes two from three.
  EXPECT_EQ(lit.metallicRoughnessTexture.texture, lit.normalTexture.texture);
  EXPECT_EQ(lit.occlusionTexture.texture, lit.normalTexture.texture);
  ASSERT_NE(lit.baseColorTexture.texture, lit.normalTexture.texture);
  const Texture& colour = *m.textures[static_cast<size_t>(lit.baseColorTexture.texture)];
  const Texture& data = *m.textures[static_cast<size_t>(lit.normalTexture.texture)];
  EXPECT_TRUE(colour.sRGB);
  EXPECT_EQ(colour.wrapModeU, TextureWrapMode::Mirror);
  EXPECT_EQ(colour.wrapModeV, TextureWrapMode::Clamp);
  EXPECT_EQ(colour.filterMode, FilterMode::Point);
  EXPECT_FALSE(data.sRGB);
  EXPECT_EQ(data.wrapModeU, TextureWrapMode::Repeat);
  EXPECT_EQ(data.filterMode, FilterMode::Trilinear);
  // Blue is the third texel of the image, the start of its second row, so y counts down from the
  // top row here.
  EXPECT_EQ(data.GetPixel(0, 1), Color::blue());  // the copy has the image's pixels

  const auto& plain = m.materials[1];  // glTF's defaults
  EXPECT_FLOAT_EQ(plain.metallic, 1);
  EXPECT_FLOAT_EQ(plain.roughness, 1);
  EXPECT_EQ(plain.alphaMode, 0);
  EXPECT_FALSE(plain.doubleSided);
  // -1 marks a slot with no texture, so it must be tested before indexing m.textures.
  EXPECT_EQ(plain.baseColorTexture.texture, -1);
  EXPECT_TRUE(m.materials[2].unlit);
}

TEST(GltfMaterials, ABadTextureIndexOrTransformIsRefusedOrIgnored) {
  auto doc = Model();
  // Model has textures 0 to 2, so 7 is out of range.
  doc["materials"][1]["normalTexture"] = {{"index", 7}};
  try {
    Parse(doc);
    // ADD_FAILURE lets the test go on to the transform case, where FAIL would return here.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "material 'Plain': no texture 7");
  }
  // A transform of the wrong shape keeps the identity rather than failing the model.
  doc = Model();
  // Starts from a fresh Model, since the bad index above would throw first. Each value has the
  // wrong shape in its own way: a string, an array one short, an array in place of a number.
  doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["extensions"]["KHR_texture_transform"] = {
      {"offset", "far"}, {"scale", {1}}, {"rotation", {1, 2}}};
  GltfModelData m = Parse(doc);
  const auto& t = m.materials[0].baseColorTexture;
  EXPECT_FLOAT_EQ(t.scale[0], 1);
  EXPECT_FLOAT_EQ(t.offset[0], 0);
  EXPECT_FLOAT_EQ(t.rotation, 0);
}

// The materials of the template: Standard with the contract's property
// names, colours stored sRGB-encoded; unlit ones on Unlit/Texture.
TEST(GltfMaterials, TemplateMaterialsCarryTheStandardProperties) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("cg_gltf_mat_" + std::to_string(::getpid()));
  fs::create_directories(root / "models");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // engine reads it.
  std::ofstream(root / "models/m.gltf") << Model().dump();
  {
    // Declared before the engine, the capture outlives it and also covers its shutdown. The block
    // ends both before the folder is removed.
    LogCapture quiet;
    Engine engine;
    engine.assets().setRoot(root.string());
    ASSERT_TRUE(engine.assets().LoadTemplate("models/m.gltf"));
    // The number after #material is the index in the file's materials array.
    auto* lit = engine.assets().Load<Material>("models/m.gltf#material0");
    auto* plain = engine.assets().Load<Material>("models/m.gltf#material1");
    auto* flat = engine.assets().Load<Material>("models/m.gltf#material2");
    ASSERT_TRUE(lit && plain && flat);
    EXPECT_EQ(lit->shaderName(), "Standard");
    EXPECT_EQ(flat->shaderName(), "Unlit/Texture");
    // The parsed data held linear 0.5 and 0.2; the material holds about 0.735 and 0.484. Blue is
    // compared exactly because 1 encodes to 1.
    const Color c = lit->color();
    EXPECT_NEAR(c.r, LinearToSrgb(0.5f), 1e-6);
    EXPECT_NEAR(c.g, LinearToSrgb(0.2f), 1e-6);
    EXPECT_EQ(c.b, 1);
    EXPECT_EQ(c.a, 0.5f);  // alpha is not encoded
    EXPECT_NEAR(lit->GetColor("_EmissionColor").g, LinearToSrgb(0.5f), 1e-6);
    EXPECT_FLOAT_EQ(lit->GetFloat("_EmissionStrength"), 4);
    EXPECT_FLOAT_EQ(lit->GetFloat("_Metallic"), 0.25f);
    EXPECT_FLOAT_EQ(lit->GetFloat("_Roughness"), 0.75f);
    EXPECT_FLOAT_EQ(lit->GetFloat("_BumpScale"), 0.5f);
    EXPECT_FLOAT_EQ(lit->GetFloat("_OcclusionStrength"), 0.8f);
    EXPECT_EQ(lit->GetInt("_AlphaMode"), 1);
    EXPECT_FLOAT_EQ(lit->GetFloat("_Cutoff"), 0.3f);
    // Double-sided turns culling off with 0; the one-sided plain material gets 2.
    EXPECT_EQ(lit->GetInt("_Cull"), 0);
    // Scale goes in x and y, offset in z and w; rotation and UV set have properties of their own.
    EXPECT_EQ(lit->GetVector("_MainTex_ST"), (Vector4{2, 3, 0.5f, 0}));
    EXPECT_FLOAT_EQ(lit->GetFloat("_MainTex_Rotation"), 1.5f);
    EXPECT_EQ(lit->GetInt("_MainTex_UV"), 1);
    EXPECT_EQ(lit->GetInt("_OcclusionMap_UV"), 1);
    for (const char* map : {"_MainTex", "_MetallicRoughnessMap", "_BumpMap", "_OcclusionMap", "_EmissionMap"})
      EXPECT_TRUE(lit->GetTexture(map)) << map;
    // Both slots came from one parsed texture, and the materials must share it too.
    EXPECT_EQ(lit->GetTexture("_MainTex"), lit->GetTexture("_EmissionMap"));
    EXPECT_EQ(lit->renderQueue, -1);  // masked is drawn with the opaque ones
    EXPECT_FLOAT_EQ(plain->GetFloat("_Metallic"), 1);
    EXPECT_EQ(plain->GetInt("_Cull"), 2);
    EXPECT_EQ(plain->GetColor("_EmissionColor"), Color::black());
  }
  fs::remove_all(root);
}

}  // namespace
