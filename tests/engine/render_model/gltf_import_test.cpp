// The glTF reader on models it builds in memory: geometry forms (strips,
// fans, sparse and buffer-less accessors, quantized streams, missing
// normals), extensions, cameras and lights, which images are decoded, and
// hostile files (each case once made a crash, a runaway allocation or a
// silent NaN).
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/GltfModel.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/Texture.hpp"

using namespace eng;
using nlohmann::json;

namespace {

// Every three bytes become one 24-bit number, cut into four 6-bit digits. Bytes absent at the end
// count as zero bits and their digits are written as '='. The single byte 0xFF gives v = 0xFF0000,
// digits 63 and 48, so "/w==".
std::string Base64(const std::vector<unsigned char>& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = uint32_t(in[i]) << 16;
    if (i + 1 < in.size()) v |= uint32_t(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= in[i + 2];
    out += k[(v >> 18) & 63];
    out += k[(v >> 12) & 63];
    out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? k[v & 63] : '=';
  }
  return out;
}

// Encodes an opaque image of one colour in memory, so the tests need no image files on disk.
std::vector<unsigned char> Png(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
  std::vector<unsigned char> out;
  // stb hands over the encoded bytes through a plain C callback. The lambda therefore captures
  // nothing and gets the output vector through the ctx pointer; it appends, so it also works if
  // the data arrives in several pieces.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<unsigned char>*>(ctx);
        o->insert(o->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

// A model made in memory: one embedded buffer, accessors appended to it.
struct Model {
  // Tests may edit doc directly before parsing. It has no "buffers" entry, because text() builds
  // that from bin at the last moment, when the final size is known.
  json doc = {{"asset", {{"version", "2.0"}}}, {"accessors", json::array()}, {"bufferViews", json::array()},
              {"meshes", json::array()}, {"nodes", json::array()}};
  std::vector<unsigned char> bin;

  // Pads bin to a multiple of 4 before taking the offset, since glTF wants accessor data aligned
  // to its component size. Three 16-bit indices take 6 bytes, so the next view starts at 8, not 6.
  // Returns the new view's index, for use in an accessor.
  int view(const void* data, size_t bytes) {
    while (bin.size() % 4) bin.push_back(0);
    json v = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}};
    bin.insert(bin.end(), static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + bytes);
    doc["bufferViews"].push_back(v);
    return static_cast<int>(doc["bufferViews"].size()) - 1;
  }
  // Returns the index by which a primitive's attributes or indices refer to this accessor.
  int accessor(json a) {
    doc["accessors"].push_back(std::move(a));
    return static_cast<int>(doc["accessors"].size()) - 1;
  }
  // The accessor's count is in elements, not floats: the 9 floats of a VEC3 triangle give a count
  // of 3. Any type other than VEC3 and VEC2 is counted as one float per element. 5126 is glTF's
  // code for 32-bit floats.
  int floats(const std::vector<float>& v, const char* type) {
    size_t n = std::string(type) == "VEC3" ? 3 : std::string(type) == "VEC2" ? 2 : 1;
    return accessor({{"bufferView", view(v.data(), v.size() * 4)}, {"componentType", 5126},
                     {"count", v.size() / n}, {"type", type}});
  }
  // 5123 is glTF's code for unsigned 16-bit integers, hence two bytes per index.
  int indices(const std::vector<uint16_t>& v) {
    return accessor({{"bufferView", view(v.data(), v.size() * 2)}, {"componentType", 5123},
                     {"count", v.size()}, {"type", "SCALAR"}});
  }
  // A mesh of one primitive and a root node that draws it.
  int mesh(json primitive, const std::string& name = "") {
    // The braces around the primitive make it an array of one, the form glTF asks for.
    doc["meshes"].push_back({{"name", name}, {"primitives", {std::move(primitive)}}});
    int m = static_cast<int>(doc["meshes"].size()) - 1;
    // Adding one node per mesh keeps node and mesh numbers equal as long as a test adds both only
    // through this method. A test that lists nodes in a scene counts on that.
    doc["nodes"].push_back({{"mesh", m}});
    return m;
  }
  std::string text() {
    if (bin.empty()) bin.resize(4);  // an empty data URI is refused
    // The buffer is added to a copy, so doc stays as it was and a test can go on adding views and
    // accessors and ask for the text again.
    json d = doc;
    d["buffers"] = {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
    return d.dump();
  }
  // Exceptions from the reader pass through and fail the test; cases that expect a refusal go
  // through ParseError instead.
  GltfModelData parse(const GltfLimits& lim = {}) {
    std::string t = text();
    return ParseGltf(reinterpret_cast<const unsigned char*>(t.data()), t.size(), nullptr, lim);
  }
};

// Returns the reader's message, or "(accepted)" when nothing was thrown, so that a search for the
// expected error fails with a readable reason. An exception of a type not derived from
// std::runtime_error isn't caught here and fails the test.
std::string ParseError(const std::string& text, const GltfLimits& lim = {}) {
  try {
    ParseGltf(reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, lim);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(accepted)";
}

// A .glb around a JSON text (no binary chunk).
std::string Glb(std::string jsonText) {
  while (jsonText.size() % 4) jsonText += ' ';
  // Copies the number's bytes in the host's order, which on a little-endian machine is the order a
  // .glb uses.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  // The total length counts the 12-byte file header, the 8-byte chunk header and the JSON: 8 bytes
  // of JSON give 28. The chunk's own length counts the JSON alone, including the spaces that pad
  // it to a multiple of 4.
  return "glTF" + u32(2) + u32(static_cast<uint32_t>(20 + jsonText.size())) + u32(static_cast<uint32_t>(jsonText.size())) +
         "JSON" + jsonText;
}

// Three corners, counter-clockwise seen from +z, which is the front side in glTF.
const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// The six vertices are drawn without an index list, so the reader has to make the indices from the
// mode alone. In the strip, triangle 1 covers vertices 1, 2, 3 and comes out as (1, 3, 2), so it
// faces the same way as triangle 0.
TEST(GltfImport, StripsFansAndIndexlessTrianglesBecomeTriangleLists) {
  struct Case {
    int mode;
    std::vector<uint32_t> expected;  // in glTF order; the reader stores (a, c, b) for our winding
  } cases[] = {
      {4, {0, 1, 2, 3, 4, 5}},
      {5, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}},  // strip: every other triangle turned back
      {6, {1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0}},  // fan around the first vertex
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Model m;
    std::vector<float> pos;
    // A zigzag of two columns, (0,0) (1,0) (0,1) (1,1) and so on; i / 2 is an integer division and
    // gives the row.
    for (int i = 0; i < 6; ++i) pos.insert(pos.end(), {float(i % 2), float(i / 2), 0});
    // Normals are given on purpose. Without them the reader stores one vertex per corner, and the
    // indices would no longer be the numbers of the source vertices.
    m.mesh({{"attributes", {{"POSITION", m.floats(pos, "VEC3")}, {"NORMAL", m.floats(std::vector<float>(18, 0.5f), "VEC3")}}},
            {"mode", c.mode}});
    GltfModelData d = m.parse();
    std::vector<uint32_t> got;
    for (size_t i = 0; i < d.meshes[0]->indices.size(); i += 3) {
      const auto& ix = d.meshes[0]->indices;
      // Swaps the last two corners back, so the stored (a, c, b) compares as the (a, b, c) of the
      // table.
      got.insert(got.end(), {ix[i], ix[i + 2], ix[i + 1]});
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(GltfImport, PointsAndLinesAreSkippedWithOneWarning) {
  Model m;
  int pos = m.floats(kTriangle, "VEC3");
  // The first mesh is built by hand because mesh() makes meshes of a single primitive. Its third
  // primitive names no mode, which in glTF means triangles, so one sub-mesh is left out of three.
  m.doc["meshes"].push_back({{"primitives", {{{"attributes", {{"POSITION", pos}}}, {"mode", 0}},
                                             {{"attributes", {{"POSITION", pos}}}, {"mode", 1}},
                                             {{"attributes", {{"POSITION", pos}}}}}}});
  m.doc["nodes"].push_back({{"mesh", 0}});
  m.mesh({{"attributes", {{"POSITION", pos}}}, {"mode", 3}});
  GltfModelData d = m.parse();
  EXPECT_EQ(d.meshes[0]->subMeshes.size(), 1u);
  // A mesh with nothing left to draw keeps its place with zero sub-meshes, so the mesh numbers
  // held by nodes still fit.
  EXPECT_EQ(d.meshes[1]->subMeshes.size(), 0u);
  // Two primitives of the first mesh and one of the second are counted together into a single
  // warning for the model.
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_NE(d.warnings[0].find("3 point or line primitives are not drawn"), std::string::npos) << d.warnings[0];
}

TEST(GltfImport, SparseAndBufferlessAccessorsReadAsZerosThenTheSubstitution) {
  Model m;
  const uint16_t at[2] = {1, 3};
  const float values[6] = {5, 6, 7, 8, 9, 10};
  // Replaces elements 1 and 3 with (5, 6, 7) and (8, 9, 10). The same description serves two
  // accessors: one whose base is all ones, and one with no buffer view, whose base has to read as
  // zeros.
  json sparse = {{"count", 2},
                 {"indices", {{"bufferView", m.view(at, sizeof at)}, {"componentType", 5123}}},
                 {"values", {{"bufferView", m.view(values, sizeof values)}}}};
  std::vector<float> base(12, 1.0f);
  int dense = m.floats(base, "VEC3");
  m.doc["accessors"][dense]["sparse"] = sparse;
  int bare = m.accessor({{"componentType", 5126}, {"count", 4}, {"type", "VEC3"}, {"sparse", sparse}});
  int zeros = m.accessor({{"componentType", 5126}, {"count", 4}, {"type", "VEC3"}});
  // The two triangles use all four elements, so both the replaced and the untouched ones reach the
  // vertices.
  for (int a : {dense, bare, zeros}) m.mesh({{"attributes", {{"POSITION", a}}}, {"indices", m.indices({0, 1, 2, 0, 2, 3})}});
  GltfModelData d = m.parse();
  // No normals: unwelded, each stored triangle (0, 2, 1), (0, 3, 2) its own
  // corners, so the vertices read v0 v2 v1 v0 v3 v2, z mirrored.
  const auto& s = d.meshes[0]->vertices;
  EXPECT_EQ(s[0], (Vector3{1, 1, -1}));
  EXPECT_EQ(s[2], (Vector3{5, 6, -7})) << "substituted";
  const auto& b = d.meshes[1]->vertices;
  EXPECT_EQ(b[0], (Vector3{0, 0, 0}));
  EXPECT_EQ(b[2], (Vector3{5, 6, -7}));
  EXPECT_EQ(b[4], (Vector3{8, 9, -10}));
  for (const Vector3& v : d.meshes[2]->vertices) EXPECT_EQ(v, (Vector3{0, 0, 0}));

  // A sparse index past the accessor is refused, not written out of bounds.
  const uint16_t bad[2] = {1, 4};
  // Works on a copy so that only the bare accessor gets the bad index list; the dense one keeps
  // the good list. With a count of 4 the valid indices are 0 to 3, so 1 passes and 4 is the one
  // named in the error.
  Model m2 = m;
  m2.doc["accessors"][bare]["sparse"]["indices"]["bufferView"] = m2.view(bad, sizeof bad);
  EXPECT_NE(ParseError(m2.text()).find("sparse index 4 is out of range"), std::string::npos);
}

TEST(GltfImport, MissingNormalsAreFlatAndQuantizedStreamsAreRead) {
  Model m;
  // Two triangles sharing an edge at a right angle: welded smooth normals
  // would lean between the faces; flat ones are the faces' own.
  const int16_t pos[12] = {0, 0, 0, 32767, 0, 0, 0, 32767, 0, 0, 0, 32767};  // normalized shorts
  // As normalized shorts, 32767 reads as 1, so the corners are the origin and the unit points on
  // x, y and z. Triangle (0, 1, 2) lies in the xy plane and faces +z; (0, 2, 3) lies in the yz
  // plane and faces +x. They share the edge from vertex 0 to vertex 2.
  int p = m.accessor({{"bufferView", m.view(pos, sizeof pos)}, {"componentType", 5122}, {"normalized", true},
                      {"count", 4}, {"type", "VEC3"}});
  // Normalized bytes: 255 reads as 1. Vertex 2 has (0, 1) in the file, which becomes (0, 0) once v
  // is flipped to 1 - v.
  const uint8_t uv[8] = {0, 0, 255, 0, 0, 255, 255, 255};
  int t = m.accessor({{"bufferView", m.view(uv, sizeof uv)}, {"componentType", 5121}, {"normalized", true},
                      {"count", 4}, {"type", "VEC2"}});
  m.mesh({{"attributes", {{"POSITION", p}, {"TEXCOORD_0", t}}}, {"indices", m.indices({0, 1, 2, 0, 2, 3})}});
  m.doc["extensionsUsed"] = {"KHR_mesh_quantization"};
  // Naming the extension as required, not just used, makes the load itself part of the check: the
  // reader refuses required extensions it doesn't support.
  m.doc["extensionsRequired"] = {"KHR_mesh_quantization"};
  GltfModelData d = m.parse();
  ASSERT_TRUE(d.warnings.empty());
  const Mesh& me = *d.meshes[0];
  ASSERT_EQ(me.vertices.size(), 6u) << "one vertex per corner";
  EXPECT_EQ(me.vertices[1], (Vector3{0, 1, 0})) << "(0, 2, 1): the second stored corner is vertex 2";
  EXPECT_EQ(me.uv[1], (Vector2{0, 0})) << "v flipped to our bottom-left origin";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(me.normals[i], (Vector3{0, 0, -1})) << "faces +z in glTF, -z mirrored";
  // The second face points along x, which mirroring z leaves alone.
  for (int i = 3; i < 6; ++i) EXPECT_EQ(me.normals[i], (Vector3{1, 0, 0}));
}

// An unsupported extension stops the load only when the file requires it; when merely used, each
// one costs a warning. The warning count is compared only for rows that load.
TEST(GltfImport, ExtensionsRequiredRefuseUnlessSupportedAndOptionalOnesWarn) {
  struct Case {
    std::vector<std::string> used, required;
    const char* error;  // null: loads
    size_t warnings;
  } cases[] = {
      {{"KHR_materials_unlit", "KHR_lights_punctual", "KHR_texture_transform"}, {"KHR_materials_unlit"}, nullptr, 0},
      {{"EXT_mystery", "KHR_materials_variants"}, {}, nullptr, 2},
      {{"EXT_mystery"}, {"EXT_mystery"}, "requires extension 'EXT_mystery', which is not supported", 0},
      {{"KHR_draco_mesh_compression"}, {"KHR_draco_mesh_compression"}, "Draco", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used[0]);
    Model m;
    m.mesh({{"attributes", {{"POSITION", m.floats(kTriangle, "VEC3")}}}});
    m.doc["extensionsUsed"] = c.used;
    // Left out when empty, since glTF doesn't allow an empty list here.
    if (!c.required.empty()) m.doc["extensionsRequired"] = c.required;
    if (c.error) {
      EXPECT_NE(ParseError(m.text()).find(c.error), std::string::npos) << ParseError(m.text());
    } else {
      GltfModelData d = m.parse();
      EXPECT_EQ(d.warnings.size(), c.warnings);
      for (const auto& w : d.warnings) EXPECT_NE(w.find("is not supported; skipped"), std::string::npos) << w;
    }
  }
}

TEST(GltfImport, CamerasAndLightsComeWithTheirNodesAndMirrorsKeepTheirSign) {
  Model m;
  // yfov is in radians and the camera stores degrees: 0.5 x 180 / pi = 28.648. The orthographic
  // size comes from ymag, the half height, and not from xmag; the two differ here so that a mix-up
  // shows.
  m.doc["cameras"] = {{{"type", "perspective"}, {"perspective", {{"yfov", 0.5}, {"znear", 0.1}, {"zfar", 50}}}},
                      {{"type", "orthographic"}, {"orthographic", {{"xmag", 2}, {"ymag", 3}, {"znear", 0}, {"zfar", 9}}}}};
  m.doc["extensions"] = json::parse(R"({"KHR_lights_punctual": {"lights": [
    {"type": "spot", "color": [1, 0.5, 0], "intensity": 4, "range": 7, "spot": {"outerConeAngle": 0.5}},
    {"type": "directional"}]}})");
  // Replaces the node list outright, so the numbers below are simply the order of this table.
  // "Map" carries both a camera and a light, which must not exclude each other.
  m.doc["nodes"] = {{{"name", "Eye"}, {"camera", 0}},
                    {{"name", "Map"}, {"camera", 1}, {"extensions", {{"KHR_lights_punctual", {{"light", 1}}}}}},
                    {{"name", "Lamp"}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}},
                    {{"name", "Mirror"}, {"matrix", {-2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}}}};
  GltfModelData d = m.parse();
  ASSERT_EQ(d.cameras.size(), 2u);
  EXPECT_EQ(d.nodes[0].camera, 0);
  EXPECT_NEAR(d.cameras[0].fieldOfView, 28.648f, 1e-3f);
  EXPECT_FLOAT_EQ(d.cameras[0].farClip, 50);
  EXPECT_TRUE(d.cameras[1].orthographic);
  EXPECT_FLOAT_EQ(d.cameras[1].orthographicSize, 3);
  EXPECT_EQ(d.nodes[1].light, 1);
  EXPECT_EQ(d.nodes[2].light, 0);
  const auto& spot = d.lights[0];
  EXPECT_EQ(spot.type, 2);
  // glTF gives the angle from the axis to the edge of the cone, while spotAngle is the full
  // opening in degrees: 2 x 0.5 rad = 57.2958.
  EXPECT_NEAR(spot.spotAngle, 57.2958f, 1e-3f);
  EXPECT_FLOAT_EQ(spot.range, 7);
  EXPECT_NEAR(spot.color.g, 0.7354f, 1e-3f) << "linear 0.5, stored sRGB-encoded";
  EXPECT_EQ(d.lights[1].type, 0);
  // glTF matrices are stored column by column, so -2 is the x axis and the last four numbers are
  // the position. Taking the length of the x column alone would give 2 and lose the mirror.
  EXPECT_EQ(d.nodes[3].scale, (Vector3{-2, 1, 1})) << "the mirror is kept";
  EXPECT_EQ(d.nodes[3].position, (Vector3{5, 0, 0}));
}

TEST(GltfImport, OnlyImagesOfUsedMaterialsAreDecodedAndARefusedOneFailsOnlyItsMaterial) {
  Model m;
  auto dataUri = [](const std::vector<unsigned char>& b) { return "data:image/png;base64," + Base64(b); };
  std::vector<unsigned char> red = Png(2, 2, 255, 0, 0);
  std::vector<unsigned char> notImage(64, 'x');
  // Image n belongs to texture n and material n throughout, so one number identifies the whole
  // chain. Image 2 claims to be a PNG but holds 64 letters.
  m.doc["images"] = {{{"uri", dataUri(red)}}, {{"uri", dataUri(Png(4, 4, 0, 255, 0))}},
                     {{"bufferView", m.view(notImage.data(), notImage.size())}, {"mimeType", "image/png"}},
                     {{"uri", dataUri(red)}}};
  m.doc["textures"] = {{{"source", 0}}, {{"source", 1}}, {{"source", 2}}, {{"source", 3}}};
  auto mat = [](int tex, const char* name) {
    return json{{"name", name}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", tex}}}}}};
  };
  m.doc["materials"] = {mat(0, "Used"), mat(1, "Unused"), mat(2, "Broken"), mat(3, "OffScene")};
  int pos = m.floats(kTriangle, "VEC3");
  m.mesh({{"attributes", {{"POSITION", pos}}}, {"material", 0}});
  m.mesh({{"attributes", {{"POSITION", pos}}}, {"material", 2}});
  m.mesh({{"attributes", {{"POSITION", pos}}}, {"material", 3}});
  // Added without a node, so material 1 is named by a mesh that nothing draws.
  m.doc["meshes"].push_back({{"primitives", {{{"attributes", {{"POSITION", pos}}}, {"material", 1}}}}});
  m.doc["scenes"] = {{{"nodes", {0, 1}}}};  // node 2 (OffScene's) is not instantiated
  GltfModelData d = m.parse();
  // Images that weren't decoded leave empty slots instead of shortening the list, because
  // materials refer to textures by position.
  ASSERT_EQ(d.textures.size(), 4u);
  ASSERT_TRUE(d.textures[0]);
  EXPECT_EQ(d.textures[0]->GetPixel(0, 0), Color::red());
  EXPECT_FALSE(d.textures[1]) << "no mesh uses it";
  EXPECT_FALSE(d.textures[2]) << "refused";
  EXPECT_FALSE(d.textures[3]) << "its node is in no scene";
  EXPECT_EQ(d.materials[0].baseColorTexture.texture, 0);
  // The material itself survives; only its reference to the refused image is cleared to -1.
  EXPECT_EQ(d.materials[2].baseColorTexture.texture, -1);
  // The two images that were never needed are skipped silently; only the refused one is reported.
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_NE(d.warnings[0].find("only PNG and JPEG images are read; material 'Broken' draws untextured"),
            std::string::npos)
      << d.warnings[0];

  // Uploaded pixels can be given up and come back from the kept encoded bytes.
  Texture& t = *d.textures[0];
  const size_t inUse = ImageBytesInUse();
  EXPECT_TRUE(t.ReleasePixels());
  // The 2 x 2 image holds four bytes per pixel, 16 in all, and releasing it has to give exactly
  // that back to the count.
  EXPECT_EQ(ImageBytesInUse(), inUse - 16);
  EXPECT_EQ(t.GetPixel(1, 1), Color::red());
}

// Each case is a whole model text with a part of the error it must cause. The cases are collected
// first and run through one loop, so every one is also held to the limit on message length.
TEST(GltfImport, HostileModelsAreRefusedWithWhatAndWhere) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
    GltfLimits lim = {};
  };
  std::vector<Case> cases;
  {
    // 80 kB of nested extras used to overflow the stack in the JSON walk.
    std::string deep = std::string(40000, '[') + std::string(40000, ']');
    std::string text = R"({"asset": {"version": "2.0"}, "extras": )" + deep + "}";
    cases.push_back({"nested extras", text, "nests more than 64 levels deep"});
    cases.push_back({"nested extras, binary", Glb(text), "nests more than 64 levels deep"});
  }
  {
    // Thousands of meshes sharing one large accessor asked for hundreds of gigabytes.
    Model m;
    // 2997 floats make 999 vertices. One mesh costs 999 x 24 + 999 x 4 = 27,972 bytes, so 37
    // meshes take 1,034,964 of the 1,048,576 allowed. The next one, number 37 counting from 0,
    // goes over.
    int pos = m.floats(std::vector<float>(2997, 0.25f), "VEC3");
    for (int i = 0; i < 200; ++i) m.mesh({{"attributes", {{"POSITION", pos}, {"NORMAL", pos}}}}, "Rock " + std::to_string(i));
    GltfLimits lim;
    lim.maxDecodedBytes = 1u << 20;  // 999 vertices of 24 bytes and 999 indices of 4: 37 meshes fit
    cases.push_back({"shared accessor", m.text(), "mesh 37 ('Rock 37') primitive 0: the model's meshes would decode to more than 1 MiB", lim});
  }
  {
    Model m;
    // Each node has the following one as its only child and the last has none, which makes a
    // single chain from node 0.
    for (int i = 0; i < 10000; ++i) m.doc["nodes"].push_back(i + 1 < 10000 ? json{{"children", {i + 1}}} : json::object());
    cases.push_back({"deep node chain", m.text(), "node 999 ('') is nested more than 1000 levels deep"});
  }
  for (const char* field : {"matrix", "translation", "scale"}) {
    Model m;
    json n = {{"name", "Bad"}};
    // 1e39 is a valid JSON number and fits a double, but is beyond the largest float (about
    // 3.4e38), so it would turn into infinity when narrowed. Entry 12 of the matrix is the x
    // position.
    if (std::string(field) == "matrix") n["matrix"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e39, 0, 0, 1};
    else n[field] = {0, -1e39, 0};
    m.doc["nodes"].push_back(n);
    cases.push_back({field, m.text(), std::string("node 0 ('Bad'): its ") + field + " holds "});
  }
  {
    Model m;
    m.mesh({{"attributes", {{"POSITION", m.floats(kTriangle, "VEC3")}}}});
    // Goes through the finished text because text() writes the buffer list itself; the second
    // buffer can only be added afterwards.
    json d = json::parse(m.text());
    // The URI is a megabyte long. The error has to quote its beginning so the buffer can be
    // recognised, and the length check below makes sure the rest is cut off.
    d["buffers"].push_back({{"byteLength", 4}, {"uri", "data:text/plain;base64," + std::string(1 << 20, 'A')}});
    cases.push_back({"long data URI", d.dump(), "data:text/plain;base64,AAAA"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string e = ParseError(c.text, c.lim);
    EXPECT_NE(e.find(c.error), std::string::npos) << e.substr(0, 300);
    EXPECT_LT(e.size(), 400u) << "an error line, not the file";
  }
  // Brackets inside strings are text, not nesting.
  Model m;
  m.mesh({{"attributes", {{"POSITION", m.floats(kTriangle, "VEC3")}}}});
  // 200 brackets are well past the limit of 64. The backslash and quote that follow are escaped in
  // the JSON, so a scan that mistook that quote for the end of the string would go on to count the
  // brace as nesting.
  m.doc["extras"] = {{"note", std::string(200, '[') + "\\\"{"}};
  EXPECT_NO_THROW(m.parse());
}

}  // namespace
