#pragma once
// Draws a frame of the current engine with OpenGL 3.3: every camera's world
// renderers (sorted, batched, masked through a coverage buffer), then the
// screen-space canvases. Needs a current context for its whole life.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/Matrix4x4.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/ui/DrawGeometry.hpp"
#include "engine/gl/GlPrograms.hpp"
#include "engine/gl/GlTextures.hpp"

namespace eng {
class Engine;
class Camera;
class Material;
class Shader;
class Font;
class GlyphAtlas;
class Graphic;
class SpriteRenderer;
class Renderer;
class ParticleSystem;
class Texture;
}  // namespace eng

namespace eng::gl {

class MeshPass;
class GuidePass;

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws into framebuffer `fbo` of the given size.
  void DrawFrame(Engine& e, unsigned fbo, int width, int height);
  const RenderStats& stats() const { return stats_; }
  GlTextures& textures() { return textures_; }

 private:
  struct Command {
    const Program* program;
    const Material* material;
    unsigned texture;
    int maskMode;
    uint32_t first, count;  // index range
  };
  struct Pass {
    std::vector<DrawVertex> verts;
    std::vector<uint32_t> indices;
    std::vector<Command> commands;
    void clear() {
      verts.clear();
      indices.clear();
      commands.clear();
    }
  };
  // Starts a new command unless the state matches the last one.
  void addState(Pass& p, const Program& prog, const Material* m, unsigned tex, int maskMode);
  void emit(Pass& p, const LocalMesh& mesh, const Matrix4x4& toWorld, Color c);
  void submit(const Pass& p, const Matrix4x4& viewProj, int width, int height, unsigned maskTex);
  // A camera's world sprites: collect the drawable ones (culled, masks
  // resolved), sort them into drawing order, batch equal state into commands,
  // submit the commands.
  void drawCamera(Engine& e, Camera& cam, unsigned fbo, int width, int height);
  bool collectSprites(const Camera& cam);  // true when any item reads the mask coverage
  void collectParticles(const Camera& cam, const ParticleSystem& ps, int layer);
  void sortSprites();
  void batchSprites(Pass& p);
  const Shader* shaderOf(const Material* m);
  bool drawsNothing(const Material* m, Color c);
  bool drawMasks(Camera& cam, const Matrix4x4& viewProj, int width, int height);
  void drawCanvases(Engine& e, unsigned fbo, int width, int height);
  void drawGraphic(Graphic& g, Pass& p);
  void drawParticles(const ParticleSystem& ps, Pass& p);
  GlyphAtlas* atlas(const Font& f, int pixelSize, unsigned* tex);
  void ensureMaskTarget(int width, int height);

  GlPrograms programs_;
  GlTextures textures_;
  std::unique_ptr<MeshPass> meshPass_;
  std::unique_ptr<GuidePass> guidePass_;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  unsigned maskFbo_ = 0, maskTex_ = 0;
  int maskW_ = 0, maskH_ = 0;
  Pass pass_;
  LocalMesh scratch_;
  RenderStats stats_;
  struct AtlasEntry {
    Ref<Font> font;
    std::unique_ptr<GlyphAtlas> atlas;
    unsigned texture = 0;
  };
  std::unordered_map<uint64_t, AtlasEntry> atlases_;  // (font instance id, size)
  struct SortItem {
    int layer, order;
    int maskMode;  // after seeing where masks are
    float z;
    uint64_t material, texture, id;
    const Renderer* renderer;
    const ParticleSystem* particles;  // null for a sprite
    const Texture* tex;               // null: the white texture
    Color color;                      // a sprite's tint
    float aspect;                     // a particle quad's height / width
    Vector2 corners[4];               // a sprite's
    Rect uv, local;
  };
  std::vector<SortItem> items_;
  std::unordered_map<const Material*, const Shader*> shaderOf_;  // this frame's lookups
};

}  // namespace eng::gl
