#pragma once
// The debug-draw layer: the engine's guide shapes (lines, wire spheres, solid
// boxes from eng::DebugDraw) drawn over a camera's meshes, depth-tested so
// they sit in the scene. Nothing is drawn while the list is empty, which is
// always the case during play unless a debug overlay fills it.
#include <memory>
#include <vector>

#include "engine/math/Matrix4x4.hpp"
#include "engine/render/DebugDraw.hpp"

namespace eng::gl {

struct Program;

class GuidePass {
 public:
  GuidePass();
  ~GuidePass();
  GuidePass(const GuidePass&) = delete;
  GuidePass& operator=(const GuidePass&) = delete;

  // Turns the shapes into this frame's vertices; once per frame, for every camera.
  void Prepare(const std::vector<DebugShape>& shapes);
  bool empty() const { return lines_.empty() && triangles_.empty(); }
  void Draw(const Matrix4x4& viewProj);
  int drawCalls() const { return drawCalls_; }

 private:
  struct Vertex {
    float p[3];
    float c[4];  // premultiplied
  };
  void line(const Vector3& a, const Vector3& b, const float* c);
  void box(const Vector3& centre, const Vector3& size, Color c);

  std::unique_ptr<Program> program_;
  bool failed_ = false;
  unsigned vao_ = 0, vbo_ = 0;
  std::vector<Vertex> lines_, triangles_;
  int drawCalls_ = 0;
};

}  // namespace eng::gl
