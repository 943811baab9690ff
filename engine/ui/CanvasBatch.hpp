#pragma once
// What the screen-space canvases draw, as a DrawBatch with no GPU code: each
// root canvas by sorting order, its tree's active graphics and particle
// systems in tree order (later ones on top), consecutive equal state in one
// command. Graphics add themselves through Graphic::AppendDrawItems, which
// calls back the matching Collect; text asks the backend's GlyphSource for
// its atlas, so glyph textures stay with the backend.
#include <string_view>

#include "engine/render/DrawList.hpp"
#include "engine/ui/DrawGeometry.hpp"

namespace eng {

class CanvasRegistry;
class Font;
class GlyphAtlas;
class Graphic;
class Image;
class Renderer;
class Text;
class Transform;

// The backend's glyph atlases, baked on first use per font and pixel size.
class GlyphSource {
 public:
  struct Atlas {
    const GlyphAtlas* glyphs = nullptr;  // null: the font cannot be baked
    unsigned texture = 0;                // the backend's texture of it (DrawCommand::backendTexture)
  };
  virtual Atlas Get(const Font& font, int pixelSize) = 0;

 protected:
  ~GlyphSource() = default;
};

// True for a renderer inside a canvas tree: the canvas pass draws it, the cameras do not.
bool DrawnByCanvas(const Renderer& r);

class CanvasBatchBuilder {
 public:
  // `sprites` gives the particle quads and the draws-nothing rule (and its
  // frame's material lookups); without `glyphs` texts draw nothing.
  CanvasBatchBuilder(DrawListBuilder& sprites, GlyphSource* glyphs) : sprites_(sprites), glyphs_(glyphs) {}

  // Every enabled root canvas of `reg` into `out` (cleared first).
  void Build(const CanvasRegistry& reg, DrawBatch& out);
  // One canvas tree, appended to `out`.
  void AppendTree(Transform& root, DrawBatch& out);

  void Collect(const Image& img);
  void Collect(const Text& txt);

  // Drawn since the last Build.
  int graphics() const { return graphics_; }
  int particleQuads() const { return particleQuads_; }

 private:
  void walk(Transform& t);
  // The scratch mesh in the graphic's colour and transform, with this state.
  void emit(const Graphic& g, std::string_view shader, const Texture* texture, unsigned backendTexture);

  DrawListBuilder& sprites_;
  GlyphSource* glyphs_;
  DrawBatch* out_ = nullptr;
  LocalMesh scratch_;
  int graphics_ = 0, particleQuads_ = 0;
};

}  // namespace eng
