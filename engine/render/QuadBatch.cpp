/*
 * Turns sprite corners and live particles into vertices and indices appended to the caller's
 * buffers. Both paths write four corners and two triangles that share the diagonal from first to
 * third corner. Indices count from the vertex buffer's size on entry, so sprites and particles can
 * follow each other in the same pair of buffers. A particle's age picks its colour and size factor
 * from the system's tables before its quad is moved to world space.
 */
#include "engine/render/QuadBatch.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/ParticleSystem.hpp"

namespace eng {

namespace {
// sin and cos for drawing (error under 1e-6): quarter turns taken out, then
// short series on [-pi/4, pi/4]; without library calls the loop vectorises.
inline void SinCos(float r, float* s, float* c) {
  // For r = 3, q is 2 and x about -0.1416, so k = 2 negates both series: sine 0.141, cosine
  // -0.990.
  const float q = std::nearbyint(r * 0.63661977f);  // quarter turns
  // The float 1.5707964 lies slightly above pi/2; the last term gives that excess back, which
  // would otherwise grow with q.
  const float x = r - q * 1.5707964f + q * 4.371139e-8f;
  const float x2 = x * x;
  const float sx = x * (1 + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040))));
  const float cx = 1 + x2 * (-0.5f + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320))));
  // The mask also wraps negative turns: q = -1 gives 3, hence sine -cx and cosine sx.
  const int k = static_cast<int>(q) & 3;
  *s = k == 0 ? sx : k == 1 ? cx : k == 2 ? -sx : -cx;
  *c = k == 0 ? cx : k == 1 ? -sx : k == 2 ? -cx : sx;
}
}  // namespace

void PushQuad(std::vector<DrawVertex>& v, std::vector<uint32_t>& idx, const Vector2 c[4], Rect uv, Color col,
              Rect local) {
  auto base = static_cast<uint32_t>(v.size());
  const float us[4] = {uv.xMin(), uv.xMax(), uv.xMax(), uv.xMin()};
  const float vs[4] = {uv.yMin(), uv.yMin(), uv.yMax(), uv.yMax()};
  const float ls[4] = {local.xMin(), local.xMax(), local.xMax(), local.xMin()};
  const float lt[4] = {local.yMin(), local.yMin(), local.yMax(), local.yMax()};
  for (int i = 0; i < 4; ++i) v.push_back({c[i].x, c[i].y, us[i], vs[i], ls[i], lt[i], col.r, col.g, col.b, col.a});
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
}

uint32_t AppendParticleQuads(const ParticleSystem& ps, Rect uv, float aspect, std::vector<DrawVertex>& v,
                             std::vector<uint32_t>& idx) {
  const ParticleSystem::View p = ps.particles();
  if (p.count <= 0) return 0;
  const Matrix4x4 m = ps.particleToWorld();
  // The 2D part of the matrix: its x and y columns and the translation.
  const float ax = m.at(0, 0), ay = m.at(1, 0), bx = m.at(0, 1), by = m.at(1, 1);
  const float tx = m.at(0, 3), ty = m.at(1, 3);
  const float u0 = uv.xMin(), u1 = uv.xMax(), v0 = uv.yMin(), v1 = uv.yMax();
  const auto n = static_cast<size_t>(p.count);
  const size_t vBase = v.size(), iBase = idx.size();
  v.resize(vBase + n * 4);
  idx.resize(iBase + n * 6);
  // Taken only after both resizes, since growing a vector may move its storage.
  DrawVertex* out = v.data() + vBase;
  uint32_t* oi = idx.data() + iBase;
  auto first = static_cast<uint32_t>(vBase);
  constexpr float kSteps = ParticleSystem::kTable - 1;
  for (size_t i = 0; i < n; ++i, out += 4, oi += 6, first += 4) {
    // Rounds to the nearest table step: age 0.5 gives 32, age 1 gives 63. The clamp keeps ages
    // outside 0 to 1 inside the table.
    const int t = std::clamp(static_cast<int>(p.age01[i] * kSteps + 0.5f), 0, ParticleSystem::kTable - 1);
    const Color c = p.colors[t];
    const float hw = 0.5f * p.size[i] * p.sizes[t], hh = hw * aspect;
    const float r = p.rotation[i];
    float sn, cs;
    SinCos(r, &sn, &cs);
    // Half axes of the quad in the particle space, then in world space.
    const float ux = cs * hw, uy = sn * hw, vx = -sn * hh, vy = cs * hh;
    // Half axes are directions, so the translation is left out here and added to the centre alone.
    const float ex = ax * ux + bx * uy, ey = ay * ux + by * uy;
    const float fx = ax * vx + bx * vy, fy = ay * vx + by * vy;
    const float cx = ax * p.x[i] + bx * p.y[i] + tx, cy = ay * p.x[i] + by * p.y[i] + ty;
    out[0] = {cx - ex - fx, cy - ey - fy, u0, v0, 0, 0, c.r, c.g, c.b, c.a};
    out[1] = {cx + ex - fx, cy + ey - fy, u1, v0, 1, 0, c.r, c.g, c.b, c.a};
    out[2] = {cx + ex + fx, cy + ey + fy, u1, v1, 1, 1, c.r, c.g, c.b, c.a};
    out[3] = {cx - ex + fx, cy - ey + fy, u0, v1, 0, 1, c.r, c.g, c.b, c.a};
    oi[0] = first, oi[1] = first + 1, oi[2] = first + 2, oi[3] = first, oi[4] = first + 2, oi[5] = first + 3;
  }
  return static_cast<uint32_t>(n * 6);
}

}  // namespace eng
