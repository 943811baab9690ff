/*
 * Builds a tiny glTF model as JSON plus a byte buffer, then checks what the loader makes of it,
 * how it draws and how damaged variants are refused. ModelFiles writes a complete model when
 * constructed; a test that edits its JSON has to write it again before loading. Most tests here go
 * through the asset database or call ParseGltf with a reader of their own, and the drawing ones
 * compare pixels at projected world points. The seed test parses stored files with no reader at
 * all.
 */
#include <stb/stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/GltfModel.hpp"
#include "engine/render/Material.hpp"
#include "tests/engine/render/MeshFixture.hpp"

using namespace eng;
using cgtest::Near;
using cgtest::Rgba;
namespace fs = std::filesystem;

namespace {

// A small model of our own: a textured quad ("Board", mesh 0) with a
// triangle child ("Flag", mesh 1, plain blue) one unit up and two back.
struct ModelFiles {
  // The name holds the process id, so parallel test processes keep apart, while models made in one
  // process share the path.
  fs::path root = fs::temp_directory_path() / ("cg_gltf_" + std::to_string(::getpid()));
  nlohmann::json doc;
  std::vector<unsigned char> bin;

  ModelFiles() {
    fs::create_directories(root / "models");
    // 2 x 1 texture: red left, green right.
    const unsigned char px[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    stbi_write_png((root / "models/board.png").c_str(), 2, 1, 4, px, 8);
    // The two helpers append raw values to the buffer, so the order of the calls below fixes every
    // byte offset that the views and accessors name.
    auto f = [&](std::initializer_list<float> v) {
      for (float x : v) {
        unsigned char b[4];
        std::memcpy(b, &x, 4);
        bin.insert(bin.end(), b, b + 4);
      }
    };
    // Low byte first, since glTF buffers are little-endian.
    auto u16 = [&](std::initializer_list<uint16_t> v) {
      for (uint16_t x : v) bin.insert(bin.end(), {static_cast<unsigned char>(x & 0xff), static_cast<unsigned char>(x >> 8)});
    };
    // glTF axes: +z towards the viewer; counter-clockwise fronts facing +z.
    f({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});  // 0: quad positions, 48 bytes
    f({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});      // 48: normals
    // The quad's lower corners get v = 1, because v runs downwards from the top. u runs from 0 at
    // the left to 1 at the right, which puts red on the left.
    f({0, 1, 1, 1, 1, 0, 0, 0});                  // 96: uv (top-left origin)
    u16({0, 1, 2, 0, 2, 3});                      // 128: 12 bytes
    // No normals and no indices for this one, so the loader has to supply the normals. It ends at
    // 140 + 36 = 176 bytes, the length that the buffer states below.
    f({-0.5f, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0});     // 140: triangle positions
    // In these brace lists, pairs led by a string become an object and other lists an array, hence
    // the extra braces around arrays of one object. View 0 holds three streams, told apart by the
    // accessors' own offsets, which are relative to the view: 0, 48 and 96. A value added in the
    // middle of the buffer shifts all offsets after it.
    doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes",
         {{{"name", "Board"}, {"mesh", 0}, {"children", {1}}},
          {{"name", "Flag"}, {"mesh", 1}, {"translation", {0, 1, 2}}}}},
        {"meshes",
         {{{"name", "board"},
           {"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}}, {"indices", 3}, {"material", 0}}}}},
          {{"name", "flag"}, {"primitives", {{{"attributes", {{"POSITION", 4}}}, {"material", 1}}}}}}},
        {"materials",
         {{{"name", "Painted"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}, {"metallicFactor", 0}}}},
          {{"name", "Blue"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0, 0, 1, 1}}, {"metallicFactor", 0}}}}}},
        {"textures", {{{"source", 0}}}},
        {"images", {{{"uri", "board.png"}}}},
        {"buffers", {{{"uri", "board.bin"}, {"byteLength", 176}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 128}},
          {{"buffer", 0}, {"byteOffset", 128}, {"byteLength", 12}},
          {{"buffer", 0}, {"byteOffset", 140}, {"byteLength", 36}}}},
        {"accessors",
         {{{"bufferView", 0}, {"byteOffset", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"},
           {"min", {-1, -1, 0}}, {"max", {1, 1, 0}}},
          {{"bufferView", 0}, {"byteOffset", 48}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
          {{"bufferView", 0}, {"byteOffset", 96}, {"componentType", 5126}, {"count", 4}, {"type", "VEC2"}},
          {{"bufferView", 1}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}},
          {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"},
           {"min", {-0.5, 0, 0}}, {"max", {0.5, 0.5, 0}}}}},
    };
    write();
  }
  ~ModelFiles() { fs::remove_all(root); }
  // Only the JSON's name varies; the buffer is always board.bin, as the JSON's uri says. Both
  // streams are temporaries that close at the end of their statements, so the files are complete
  // on return.
  void write(const std::string& name = "board.gltf") const {
    std::ofstream(root / "models" / name) << doc.dump();
    std::ofstream(root / "models/board.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
  }
};

class Gltf : public cgtest::MeshTest {};

TEST_F(Gltf, ModelWithTwoMeshesAndATextureLoadsIntoATemplateAndDraws) {
  ModelFiles files;
  engine->assets().setRoot(files.root.string());
  SceneObject* tpl = engine->assets().LoadTemplate("models/board.gltf");
  ASSERT_TRUE(tpl);
  // The template's root is named after the file, and the scene's root nodes hang below it; that is
  // why Board is its child and not the root itself.
  EXPECT_EQ(tpl->name(), "board");
  ASSERT_EQ(tpl->transform().childCount(), 1);
  SceneObject& board = tpl->transform().GetChild(0)->gameObject();
  EXPECT_EQ(board.name(), "Board");
  ASSERT_EQ(board.transform().childCount(), 1);
  SceneObject& flag = board.transform().GetChild(0)->gameObject();
  EXPECT_EQ(flag.name(), "Flag");
  EXPECT_EQ(flag.transform().localPosition(), (Vector3{0, 1, -2}));  // z mirrored into our axes
  Mesh* quad = board.GetComponent<MeshFilter>()->mesh();
  Mesh* tri = flag.GetComponent<MeshFilter>()->mesh();
  ASSERT_TRUE(quad && tri);
  // The quad has normals of its own, so its four corners stay shared between the two triangles.
  EXPECT_EQ(quad->vertices.size(), 4u);
  EXPECT_EQ(quad->indices.size(), 6u);
  EXPECT_EQ(tri->indices.size(), 3u);
  EXPECT_EQ(tri->normals.size(), 3u);  // made when the file has none
  Material* painted = board.GetComponent<MeshRenderer>()->sharedMaterial();
  ASSERT_TRUE(painted && painted->GetTexture("_MainTex"));
  EXPECT_EQ(painted->GetTexture("_MainTex")->width(), 2);
  EXPECT_EQ(flag.GetComponent<MeshRenderer>()->sharedMaterial()->color(), Color::blue());

  // Cloned into the scene and seen from our -z side, as the file's author saw it from +z.
  RenderSettings::Get().ambientLight = Color::white();
  Camera* cam = MakePerspective({0, 0, -4}, {0, 0, 0});
  SceneObject* copy = engine->Clone(*tpl);
  ASSERT_TRUE(copy);
  Draw();
  // These points have u = (x + 1) / 2 = 0.2 and 0.8, well inside the red and the green half. They
  // lie low on the quad, where the flag, drawn above it, cannot cover them.
  Rgba left = At(cam, {-0.6f, -0.6f, 0}), right = At(cam, {0.6f, -0.6f, 0});
  // A white environment all round adds its Fresnel reflection to every channel.
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.g, 110);
  EXPECT_GT(right.g, 200);
  EXPECT_LT(right.r, 110);
  // The flag's base is at y = 1 and its tip at y = 1.5, so this point is inside it, near its
  // middle.
  EXPECT_TRUE(Near(At(cam, {0, 1.15f, -2}), {34, 34, 255, 255}, 20));
  // Uploaded: the decoded pixels are given up, and come back when asked for.
  EXPECT_TRUE(painted->GetTexture("_MainTex")->pixelsReleased());
  // Texel 1 is the right one, green; reading it shows that the pixels return with their content,
  // not merely with the right size.
  EXPECT_EQ(painted->GetTexture("_MainTex")->GetPixel(1, 0), Color::green());
}

// A node matrix that mirrors keeps its mirror, and the mirrored quad still
// shows its front (the renderer turns the winding by the determinant).
TEST_F(Gltf, AMirroringNodeMatrixDrawsMirroredAndStillFacesTheViewer) {
  ModelFiles files;
  // Column-major, so the -1 scales x and the determinant is -1. Board has no translation, rotation
  // or scale, which glTF does not allow beside a matrix.
  files.doc["nodes"][0]["matrix"] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The constructor has already written the unchanged model; without this the loader would read
  // that one.
  files.write();
  engine->assets().setRoot(files.root.string());
  SceneObject* tpl = engine->assets().LoadTemplate("models/board.gltf");
  ASSERT_TRUE(tpl);
  RenderSettings::Get().ambientLight = Color::white();
  Camera* cam = MakePerspective({0, 0, -4}, {0, 0, 0});
  ASSERT_TRUE(engine->Clone(*tpl));
  Draw();
  // World x = -0.6 is now the quad's own x = 0.6, so the left shows green. A quad culled as a back
  // face would fail the bright channels.
  Rgba left = At(cam, {-0.6f, -0.6f, 0}), right = At(cam, {0.6f, -0.6f, 0});
  EXPECT_GT(left.g, 200);
  EXPECT_LT(left.r, 110);
  EXPECT_GT(right.r, 200);
  EXPECT_LT(right.g, 110);
}

// A refused buffer or mesh fails the model; a refused image only its material.
TEST_F(Gltf, UntrustedFilesAreRefusedWithTheReason) {
  ModelFiles files;
  engine->assets().setRoot(files.root.string());
  // The file really exists, so a refusal is about where it lies and not about a missing file.
  std::ofstream(files.root.parent_path() / ("cg_gltf_outside_" + std::to_string(::getpid()) + ".bin")) << "x";
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    const char* error;
    // Left out by the cases that must fail as a whole, which then expect an error and no model;
    // true expects warnings instead.
    bool imageOnly = false;  // the model loads; its material draws untextured
  };
  // Relative to the models folder: the first step up reaches the assets root, the second leaves
  // it.
  const std::string outside = "../../cg_gltf_outside_" + std::to_string(::getpid()) + ".bin";
  // Each case damages one thing in a valid model and names a part of the expected message. For
  // example, 400 positions of 12 bytes need 4800 bytes, but their view has 128.
  std::vector<Case> cases = {
      {"buffer outside the assets folder", [&](nlohmann::json& d) { d["buffers"][0]["uri"] = outside; },
       "leaves the assets folder"},
      {"absolute path", [](nlohmann::json& d) { d["images"][0]["uri"] = "/etc/passwd"; }, "absolute", true},
      {"image outside the assets folder", [&](nlohmann::json& d) { d["images"][0]["uri"] = outside; },
       "leaves the assets folder", true},
      {"not an image", [](nlohmann::json& d) { d["images"][0]["uri"] = "board.bin"; }, "only PNG and JPEG", true},
      {"accessor past its view",
       [](nlohmann::json& d) { d["accessors"][0]["count"] = 400; }, "runs past"},
      {"index out of range",
       [](nlohmann::json& d) {
         // Two positions remain while the indices still name vertices 2 and 3. The normals and
         // texture coordinates are dropped, so their count of four cannot be what is refused.
         d["accessors"][0]["count"] = 2;
         d["meshes"][0]["primitives"][0]["attributes"] = {{"POSITION", 0}};
       },
       "out of range"},
      {"image view past its buffer",
       [](nlohmann::json& d) {
         // The file has views 0 to 2, so the pushed one is number 3. It would end at byte 1100 of
         // a 176 byte buffer.
         d["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 100}, {"byteLength", 1000}});
         // Replaces the whole image entry, so that no uri is left beside the view.
         d["images"][0] = {{"bufferView", 3}, {"mimeType", "image/png"}};
       },
       "runs past its buffer", true},
      {"node cycle", [](nlohmann::json& d) { d["nodes"][1]["children"] = {0}; d["scenes"][0]["nodes"] = nlohmann::json::array(); },
       "cycle"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Starts every case from an undamaged model, so the changes do not add up. Its folder is
    // removed at the end of the turn, and the next turn writes it anew.
    ModelFiles f2;
    cases[i].change(f2.doc);
    std::string name = "bad" + std::to_string(i) + ".gltf";
    f2.write(name);
    engine->assets().setRoot(f2.root.string());
    // Made anew for each case and just before the load, so the counts below cover this model's
    // messages alone.
    LogCapture log;
    auto* model = engine->assets().Load<SceneObject>("models/" + name);
    if (!cases[i].imageOnly) {
      EXPECT_EQ(model, nullptr);
      EXPECT_EQ(log.count(LogLevel::Error, cases[i].error), 1);
      continue;
    }
    ASSERT_NE(model, nullptr);
    // Exactly one warning gives the reason and one names the material that suffers from it.
    EXPECT_EQ(log.count(LogLevel::Warning, cases[i].error), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "material 'Painted' draws untextured"), 1);
    // Child 0 of the template's root is Board, the only node that uses the textured material.
    Material* painted = model->transform().GetChild(0)->gameObject().GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(painted->GetTexture("_MainTex"), nullptr);
  }
  // This one lies beside the model's folder, so removing that folder does not take it along.
  fs::remove(files.root.parent_path() / ("cg_gltf_outside_" + std::to_string(::getpid()) + ".bin"));
}

TEST_F(Gltf, SizeCapsApplyToImagesAndFiles) {
  ModelFiles files;
  fs::path dir = files.root / "models";
  // Applies no limit and reports success even for a file it cannot open, so the refusals below
  // come from ParseGltf itself.
  GltfFileReader read = [&](const std::string& uri, std::vector<unsigned char>* out, std::string*) {
    std::ifstream in(dir / uri, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(in), {});
    return true;
  };
  std::string text = files.doc.dump();
  auto parse = [&](GltfLimits lim) {
    return ParseGltf(reinterpret_cast<const unsigned char*>(text.data()), text.size(), read, lim);
  };
  // With the default limits the same text parses, so what fails below fails through the changed
  // limit.
  EXPECT_EQ(parse({}).meshes.size(), 2u);
  GltfLimits small;
  small.maxImageSide = 1;
  GltfModelData refused = parse(small);
  // The refused texture keeps its place in the list as a null entry.
  EXPECT_FALSE(refused.textures[0]);
  ASSERT_EQ(refused.warnings.size(), 1u);
  EXPECT_NE(refused.warnings[0].find("2 x 1 is beyond the texture size limit"), std::string::npos) << refused.warnings[0];
  GltfLimits tinyFiles;
  tinyFiles.maxFileBytes = 100;  // the buffer is 176 bytes
  // Without its buffer the model has no geometry, so this limit throws where the image's only
  // warned.
  EXPECT_THROW(parse(tinyFiles), std::runtime_error);
  // Without a reader, external files are refused.
  EXPECT_THROW(ParseGltf(reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr), std::runtime_error);
}

// The fuzzing seeds: a binary model and a text one with a data URI buffer,
// the image in a buffer view, vertex colours, a blended unlit material.
TEST(GltfSeeds, BinaryAndEmbeddedModelsParseWithoutAnyFile) {
  for (const char* name : {"board.glb", "board.gltf"}) {
    SCOPED_TRACE(name);
    std::ifstream in(fs::path(CG_SOURCE_DIR) / "fuzz/corpus/gltf" / name, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function. A file
    // that is missing gives an empty vector, which the next line catches.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    // With no reader, any outside file would be refused, so success shows that the model carries
    // all its data itself.
    GltfModelData m = ParseGltf(bytes.data(), bytes.size(), nullptr);
    ASSERT_EQ(m.meshes.size(), 2u);
    ASSERT_EQ(m.textures.size(), 1u);
    EXPECT_EQ(m.textures[0]->GetPixel(1, 0), Color::green());
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[1].alphaMode, 2);
    EXPECT_TRUE(m.materials[1].unlit);
    EXPECT_EQ(m.meshes[1]->colors.size(), 3u);
    // The stored order swaps the last two corners, so slot 1 holds the file's third vertex and its
    // colour.
    EXPECT_EQ(m.meshes[1]->colors[1], Color::blue()) << "no normals: unwelded, the corners stored (0, 2, 1)";
    EXPECT_EQ(m.roots, (std::vector<int>{0}));
  }
}

}  // namespace
