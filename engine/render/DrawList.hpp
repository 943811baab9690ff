#pragma once
// A camera's 2D drawing as plain data: vertices, indices and draw commands
// (shader, material, texture, mask mode, index range), built from the
// scene's renderers with no GPU code. The backend uploads the buffers and
// submits the commands in order.
//
// Building goes collect (cull, resolve masks, skip what draws nothing), sort
// (sorting layer, order, farther first, material, texture, id), batch
// (consecutive equal state makes one command).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Bounds.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"

namespace eng {

class Camera;
class Component;
class Material;
class Shader;
class Texture;
class Renderer;
class SpriteRenderer;
class ParticleSystem;
class RenderRegistry;

struct DrawVertex {
  float x, y;    // world (or screen) position
  float u, v;    // texture coordinates
  float lu, lv;  // position across the sprite rectangle, 0..1
  float r, g, b, a;
};
static_assert(sizeof(DrawVertex) == 10 * sizeof(float));

struct DrawCommand {
  std::string_view shader;  // a shader table name (a material's, or a literal)
  const Material* material;  // properties to upload; null: the shader's defaults
  const Texture* texture;    // null: white, unless `backendTexture` is set
  unsigned backendTexture;   // a texture the backend made itself (glyph atlases); wins when not 0
  int maskMode;              // SpriteMaskInteraction: 0 none, 1 inside, 2 outside the masks
  uint32_t first, count;     // index range
  bool sameState(const DrawCommand& o) const {
    return material == o.material && texture == o.texture && backendTexture == o.backendTexture &&
           maskMode == o.maskMode && shader.data() == o.shader.data() && shader.size() == o.shader.size();
  }
};

// Vertices, indices and the commands drawing them, in drawing order.
struct DrawBatch {
  std::vector<DrawVertex> verts;
  std::vector<uint32_t> indices;
  std::vector<DrawCommand> commands;
  void clear() {
    verts.clear();
    indices.clear();
    commands.clear();
  }
  // Makes the last command draw with this state (a new one unless it matches;
  // an empty last command is taken over). Indices added next count towards it.
  void SetState(std::string_view shader, const Material* m, const Texture* t, int maskMode,
                unsigned backendTexture = 0);
  // Grows the last command by the indices added since SetState (call after appending).
  void Close() { commands.back().count = static_cast<uint32_t>(indices.size()) - commands.back().first; }
};

struct DrawList {
  DrawBatch masks;  // the coverage pass ("Sprites/Mask"); empty when no item reads the coverage
  DrawBatch items;  // the world sprites and particles, sorted
  int sprites = 0, particles = 0, maskQuads = 0;
  void clear() {
    masks.clear();
    items.clear();
    sprites = particles = maskQuads = 0;
  }
};

// Builds draw lists; keeps its scratch and the frame's material lookups
// between cameras. Renderers add themselves through
// Renderer::AppendDrawItems, which calls back the matching Collect.
class DrawListBuilder {
 public:
  // Renderers another pass draws (the canvas pass takes particle systems
  // inside canvases); null: none.
  using Skip = bool (*)(const Renderer&);
  explicit DrawListBuilder(Skip drawnElsewhere = nullptr) : drawnElsewhere_(drawnElsewhere) {}

  // Forgets the material lookups (and the step times) of the last frame.
  void BeginFrame() {
    shaderOf_.clear();
    times_ = {};
  }
  // Milliseconds spent in each step by this frame's builds (the frame profiler).
  struct StepTimes {
    double collect = 0, sort = 0, batch = 0;
  };
  const StepTimes& stepTimes() const { return times_; }
  // The camera's world sprites and particles, and the coverage quads of the
  // masks when any item reads them.
  void Build(const RenderRegistry& reg, const Camera& cam, DrawList& out);

  void Collect(const SpriteRenderer& sr);
  void Collect(const ParticleSystem& ps);

  // True when the material at that tint draws nothing (clear, or by its shader's rule).
  bool DrawsNothing(const Material* m, Color c);
  // A system's particles into `out` as they are (canvas units), with `fallbackShader`
  // unless it has a material; nothing when it draws nothing. Returns the quads added.
  int AppendParticles(const ParticleSystem& ps, std::string_view fallbackShader, DrawBatch& out);

 private:
  struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 <= o.x1 && x1 >= o.x0 && y0 <= o.y1 && y1 >= o.y0; }
  };
  struct Item {
    int layer, order;
    int maskMode;  // after seeing where masks are
    float z;
    uint64_t materialId, textureId, id;
    const Material* material;
    const ParticleSystem* particles;  // null for a sprite
    const Texture* tex;               // null: the white texture
    Color color;                      // a sprite's tint
    float aspect;                     // a particle quad's height / width
    Vector2 corners[4];               // a sprite's
    Rect uv, local;
  };
  const Shader* shaderOf(const Material* m);
  int layerOf(const std::string& name);
  bool culledOut(const Component& c) const;
  void sort();
  void batch(DrawList& out);
  void collectMasks(const RenderRegistry& reg, DrawList& out);

  Skip drawnElsewhere_;
  std::unordered_map<const Material*, const Shader*> shaderOf_;  // this frame's lookups
  StepTimes times_;
  std::vector<Item> items_;
  // This build's state.
  const Camera* cam_ = nullptr;
  Box view_{0, 0, 0, 0}, maskCover_{0, 0, 0, 0};
  bool anyMask_ = false, anyMasked_ = false;
  std::unordered_map<std::string, int> layerIndex_;
  const std::string* lastLayerName_ = nullptr;
  int lastLayer_ = 0;
};

}  // namespace eng
