/*
 * Builds triangles for images, as one quad or as the part left visible by a fill. BuildImageMesh
 * picks the shape: plain and straight fills go through AddQuad, while partial radial fills become
 * a start angle and a signed sweep for RadialFan. Positions, texture coordinates and sprite
 * coordinates are cut by the same fractions, so a fill reveals the picture without stretching it.
 * Output is appended, so the caller clears the mesh when it wants a fresh one.
 */
#include "engine/ui/DrawGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.hpp"
#include "engine/ui/Image.hpp"

namespace eng {

void LocalMesh::AddQuad(Rect p, Rect t, Rect l) {
  // Indices are offset by the vertices already present, which lets several shapes share one mesh.
  auto base = static_cast<uint32_t>(verts.size());
  verts.push_back({{p.xMin(), p.yMin()}, {t.xMin(), t.yMin()}, {l.xMin(), l.yMin()}});
  verts.push_back({{p.xMax(), p.yMin()}, {t.xMax(), t.yMin()}, {l.xMax(), l.yMin()}});
  verts.push_back({{p.xMax(), p.yMax()}, {t.xMax(), t.yMax()}, {l.xMax(), l.yMax()}});
  verts.push_back({{p.xMin(), p.yMax()}, {t.xMin(), t.yMax()}, {l.xMin(), l.yMax()}});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

Rect FitAspect(Rect r, float aspect, Vector2 pivot) {
  if (aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
  float w = r.width, h = r.height;
  // The side that is too long shrinks and the pivot point stays put. A 200x100 rectangle at the
  // origin with aspect 1 and a central pivot becomes 100x100 at x = 50.
  if (w / h > aspect)
    w = h * aspect;
  else
    h = w / aspect;
  float px = r.x + r.width * pivot.x, py = r.y + r.height * pivot.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

namespace {

// Point of the rectangle boundary seen from `c` in direction `angle` (radians),
// in the rectangle's normalised space [0,1]^2.
Vector2 BoundaryPoint(Vector2 c, float angle) {
  float dx = std::cos(angle), dy = std::sin(angle);
  float t = 1e9f;
  // The nearest side in the direction of travel wins. Directions almost parallel to an axis skip
  // that axis: with the centre on the bottom edge, a tiny negative dy from rounding would
  // otherwise give t = 0 and collapse the point onto the centre.
  if (dx > 1e-7f) t = std::min(t, (1 - c.x) / dx);
  if (dx < -1e-7f) t = std::min(t, (0 - c.x) / dx);
  if (dy > 1e-7f) t = std::min(t, (1 - c.y) / dy);
  if (dy < -1e-7f) t = std::min(t, (0 - c.y) / dy);
  if (t > 1e8f) t = 0;
  return {std::clamp(c.x + dx * t, 0.0f, 1.0f), std::clamp(c.y + dy * t, 0.0f, 1.0f)};
}

// A fan from centre `c` sweeping `sweep` radians (negative: clockwise) from
// `start`, clipped to the unit square; corners inside the sweep are kept exact.
void RadialFan(Vector2 c, float start, float sweep, Rect rect, Rect uv, LocalMesh& out) {
  if (std::fabs(sweep) < 1e-6f) return;
  std::vector<float> angles{start};
  const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<float> inner;
  for (Vector2 k : corners) {
    Vector2 d = k - c;
    // A corner that coincides with the centre, as in Radial90, has no direction to measure.
    if (d.sqrMagnitude() < 1e-12f) continue;
    float a = std::atan2(d.y, d.x);
    // Offset of the corner from the start along the sweep direction, in [0, 2pi).
    float off = sweep > 0 ? a - start : start - a;
    off = std::fmod(off, 2 * math::PI);
    if (off < 0) off += 2 * math::PI;
    // Corners at either end of the sweep are left out because the end points already cover them.
    // From the centre, starting at pi/2 with a sweep of -pi, the right-hand corners have offsets
    // pi/4 and 3pi/4 and are kept; the left-hand ones, at 5pi/4 and 7pi/4, are not.
    if (off > 1e-5f && off < std::fabs(sweep) - 1e-5f) inner.push_back(off);
  }
  std::sort(inner.begin(), inner.end());
  for (float off : inner) angles.push_back(sweep > 0 ? start + off : start - off);
  angles.push_back(start + sweep);
  auto toVert = [&](Vector2 n) {
    LocalMesh::V v;
    v.pos = {rect.x + n.x * rect.width, rect.y + n.y * rect.height};
    v.uv = {uv.x + n.x * uv.width, uv.y + n.y * uv.height};
    v.local = n;
    return v;
  };
  auto centre = static_cast<uint32_t>(out.verts.size());
  out.verts.push_back(toVert(c));
  for (float a : angles) out.verts.push_back(toVert(BoundaryPoint(c, a)));
  // The boundary points follow the centre vertex, so n angles give n - 1 triangles.
  for (uint32_t i = 1; i + 1 < angles.size() + 1; ++i) {
    out.indices.push_back(centre);
    out.indices.push_back(centre + i);
    out.indices.push_back(centre + i + 1);
  }
}

}  // namespace

void BuildImageMesh(const Image& img, Rect rect, Rect uv, LocalMesh& out) {
  if (img.imageType != Image::Type::Filled) {
    out.AddQuad(rect, uv);
    return;
  }
  float f = img.fillAmount();
  if (f <= 0) return;
  using M = Image::FillMethod;
  if (img.fillMethod == M::Horizontal || img.fillMethod == M::Vertical) {
    bool horizontal = img.fillMethod == M::Horizontal;
    bool fromEnd = img.fillOrigin == 1;  // Right / Top
    Rect l{0, 0, 1, 1};
    // a and b bound the visible part as fractions. An amount of 0.25 from the right gives 0.75 to
    // 1, so a 200 wide rectangle at x = 0 keeps 50 units from x = 150.
    float a = fromEnd ? 1 - f : 0, b = fromEnd ? 1 : f;
    auto cut = [&](Rect r) {
      return horizontal ? Rect(r.x + r.width * a, r.y, r.width * (b - a), r.height)
                        : Rect(r.x, r.y + r.height * a, r.width, r.height * (b - a));
    };
    out.AddQuad(cut(rect), cut(uv), cut(l));
    return;
  }
  if (f >= 1 && img.fillMethod == M::Radial360) {
    out.AddQuad(rect, uv);
    return;
  }
  const float pi = math::PI;
  float dir = img.fillClockwise ? -1.0f : 1.0f;
  Vector2 c{0.5f, 0.5f};
  float start = 0, range = 2 * pi;
  int o = img.fillOrigin & 3;
  if (img.fillMethod == M::Radial360) {
    const float starts[4] = {-pi / 2, 0, pi / 2, pi};  // bottom, right, top, left
    start = starts[o];
  } else if (img.fillMethod == M::Radial180) {
    // Centre on the origin edge; sweep across the half facing inwards.
    const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    // Origins run bottom, left, top, right here, unlike the Radial360 order. The counterclockwise
    // start is the far end of the same half: at the bottom, clockwise goes from pi to 0 and
    // counterclockwise from 0 to pi.
    const float cw[4] = {pi, pi / 2, 0, -pi / 2};  // clockwise start per edge
    c = centres[o];
    range = pi;
    start = img.fillClockwise ? cw[o] : cw[o] - pi;
  } else {  // Radial90: centre on a corner
    const Vector2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // For the bottom-left corner, a clockwise fill of 0.5 sweeps from pi/2 to pi/4, giving the
    // single triangle (0,0), (0,1), (1,1).
    const float cw[4] = {pi / 2, 0, -pi / 2, pi};
    c = centres[o];
    range = pi / 2;
    start = img.fillClockwise ? cw[o] : cw[o] - pi / 2;
  }
  RadialFan(c, start, dir * range * std::min(f, 1.0f), rect, uv, out);
}

}  // namespace eng
