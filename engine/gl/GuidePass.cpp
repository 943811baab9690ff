/*
 * Turns a list of debug shapes into coloured line and triangle vertices and draws them with one
 * small shader. Prepare rebuilds both vertex lists, and Draw uploads them into a single buffer,
 * triangles first and lines after, so each primitive type needs just one draw call. Draw changes
 * neither list, so one Prepare can serve several cameras. The program is linked by the first Draw
 * that has something to show, while the vertex array and buffer live from construction to
 * destruction.
 */
#include "engine/gl/GuidePass.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/gl/Gl.hpp"
#include "engine/gl/GlPrograms.hpp"
#include "engine/runtime/Log.hpp"

namespace eng::gl {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  vColor = aColor;
}
)";

const char* kFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr int kCircleSegments = 32;

}  // namespace

GuidePass::GuidePass() {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // The vertex array remembers vbo_ and this layout, so Draw can refill the buffer without
  // describing the attributes again. The stride is 28 bytes: three position floats, then four
  // colour floats from byte 12.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);
}

GuidePass::~GuidePass() {
  if (program_ && program_->id) glDeleteProgram(program_->id);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void GuidePass::line(const Vector3& a, const Vector3& b, const float* c) {
  lines_.push_back({{a.x, a.y, a.z}, {c[0], c[1], c[2], c[3]}});
  lines_.push_back({{b.x, b.y, b.z}, {c[0], c[1], c[2], c[3]}});
}

// Takes full edge lengths and emits 36 vertices: six faces of two triangles each.
void GuidePass::box(const Vector3& centre, const Vector3& size, Color col) {
  const Vector3 h = size * 0.5f;
  // Each face's axis, sign and a shade, so a flat-coloured box still reads as a solid.
  struct Face {
    int axis;
    float sign, shade;
  };
  static constexpr Face kFaces[] = {{0, 1, 0.8f}, {0, -1, 0.7f}, {1, 1, 1.0f},
                                    {1, -1, 0.55f}, {2, 1, 0.9f}, {2, -1, 0.65f}};
  for (const Face& f : kFaces) {
    // The two axes that span the face: for axis 1 they are 2 and 0.
    const int u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
    Vector3 q[4];
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      float p[3];
      p[f.axis] = f.sign * (&h.x)[f.axis];
      p[u] = su[i] * (&h.x)[u];
      p[v] = sv[i] * (&h.x)[v];
      q[i] = centre + Vector3{p[0], p[1], p[2]};
    }
    const float a = col.a;
    // The shade darkens the colour but not the alpha: white at alpha 0.5 on a face shaded 0.8
    // becomes 0.4, 0.4, 0.4, 0.5.
    const float c[4] = {col.r * f.shade * a, col.g * f.shade * a, col.b * f.shade * a, a};
    for (int i : {0, 1, 2, 0, 2, 3}) triangles_.push_back({{q[i].x, q[i].y, q[i].z}, {c[0], c[1], c[2], c[3]}});
  }
}

void GuidePass::Prepare(const std::vector<DebugShape>& shapes) {
  lines_.clear();
  triangles_.clear();
  for (const DebugShape& s : shapes) {
    const float c[4] = {s.color.r * s.color.a, s.color.g * s.color.a, s.color.b * s.color.a, s.color.a};
    switch (s.kind) {
      case DebugShape::Kind::Line: line(s.a, s.b, c); break;
      case DebugShape::Kind::WireSphere: {
        // Three great circles, one per axis plane.
        const float r = s.b.x;
        for (int plane = 0; plane < 3; ++plane) {
          auto at = [&](int i) {
            const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kCircleSegments;
            const float x = std::cos(t) * r, y = std::sin(t) * r;
            return s.a + (plane == 0 ? Vector3{x, y, 0} : plane == 1 ? Vector3{x, 0, y} : Vector3{0, x, y});
          };
          // The last segment ends at i = 32, a full turn, which closes the circle. A sphere adds 3
          // x 32 lines, or 192 vertices.
          for (int i = 0; i < kCircleSegments; ++i) line(at(i), at(i + 1), c);
        }
        break;
      }
      case DebugShape::Kind::Box: box(s.a, s.b, s.color); break;
    }
  }
}

void GuidePass::Draw(const Matrix4x4& viewProj) {
  // Reset before the early return, so a call that draws nothing reports zero.
  drawCalls_ = 0;
  if (empty() || failed_) return;
  if (!program_) {
    try {
      program_ = GlPrograms::Link("guides", kVertex, kFragment);
    } catch (const std::exception& e) {
      failed_ = true;  // once: a broken driver should not log every frame
      Log::Error(e.what());
      return;
    }
  }
  glUseProgram(program_->id);
  if (auto* u = program_->find("uViewProj")) glUniformMatrix4fv(u->location, 1, GL_FALSE, viewProj.m);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t tris = triangles_.size(), all = tris + lines_.size();
  // Passing null gives the buffer fresh storage, so refilling it for another camera need not wait
  // for draws still reading the old data.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(tris * sizeof(Vertex)), triangles_.data());
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(tris * sizeof(Vertex)),
                  static_cast<GLsizeiptr>(lines_.size() * sizeof(Vertex)), lines_.data());
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);  // guides never hide each other or what is drawn after
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (tris) glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tris)), ++drawCalls_;
  if (!lines_.empty())
    glDrawArrays(GL_LINES, static_cast<GLint>(tris), static_cast<GLsizei>(lines_.size())), ++drawCalls_;
  // Depth clears obey this mask too, so leaving it off would stop a later clear from working.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

}  // namespace eng::gl
