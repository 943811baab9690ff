#include "samples/Formations/FormationBase.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/MathUtil.hpp"
#include "engine/math/Perlin.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/scene/SceneObject.hpp"

using eng::Vector3;
using formations::PointSequence;

CG_DEFINE_TYPE(FormationBase, eng::Behaviour, "FormationBase") {
  b.field("_noise", &FormationBase::_noise, eng::kSerializeField);
  b.field("Spread", &FormationBase::Spread);
}

CG_DEFINE_TYPE(BoxFormation, FormationBase, "BoxFormation") {
  b.field("_unitWidth", &BoxFormation::_unitWidth, eng::kSerializeField);
  b.field("_unitDepth", &BoxFormation::_unitDepth, eng::kSerializeField);
  b.field("_hollow", &BoxFormation::_hollow, eng::kSerializeField);
  b.field("_nthOffset", &BoxFormation::_nthOffset, eng::kSerializeField);
}

CG_DEFINE_TYPE(RadialFormation, FormationBase, "RadialFormation") {
  b.field("_amount", &RadialFormation::_amount, eng::kSerializeField);
  b.field("_radius", &RadialFormation::_radius, eng::kSerializeField);
  b.field("_radiusGrowthMultiplier", &RadialFormation::_radiusGrowthMultiplier, eng::kSerializeField);
  b.field("_rotations", &RadialFormation::_rotations, eng::kSerializeField);
  b.field("_rings", &RadialFormation::_rings, eng::kSerializeField);
  b.field("_ringOffset", &RadialFormation::_ringOffset, eng::kSerializeField);
  b.field("_nthOffset", &RadialFormation::_nthOffset, eng::kSerializeField);
}

Vector3 FormationBase::GetNoise(Vector3 pos) const {
  float n = eng::math::PerlinNoise(pos.x * _noise, pos.z * _noise);
  return {n, 0, n};
}

bool FormationBase::WithinPointCap(long long yielded) {
  if (yielded < kMaxPoints) return true;
  if (!m_capLogged)
    eng::Log::Error(std::string(type().name()) + " on '" + gameObject().name() + "' asks for more than " +
                    std::to_string(kMaxPoints) + " points: only the first " + std::to_string(kMaxPoints) + " are used");
  if (!m_capLogged) eng::RunReport::Note(eng::RunReport::Fault::BudgetRefused);
  m_capLogged = true;
  return false;
}

namespace {
// p + GetNoise(p), in place: the walks below stay one flat loop (a returned
// vector goes through memory on every point).
[[gnu::always_inline]] inline void AddNoise(Vector3& p, float noise) {
  const float n = eng::math::PerlinNoise(p.x * noise, p.z * noise);
  p = p + Vector3{n, 0, n};
}
}  // namespace

PointSequence BoxFormation::EvaluatePoints() {
  // The sizes are read once, when the walk starts, so a change made while a
  // caller is walking takes effect on the next walk.
  const int width = _unitWidth, depth = _unitDepth;
  const Vector3 middle{width * 0.5f, 0, depth * 0.5f};
  long long yielded = 0;
  for (int x = 0; x < width; ++x) {
    // A hollow box's inner columns hold only their first and last cells: the
    // walk jumps between them, so it costs the points it yields.
    const bool innerColumn = _hollow && x != 0 && x != width - 1;
    for (int z = 0; z < depth; z = innerColumn && z == 0 ? std::max(depth - 1, 1) : z + 1) {
      if (!WithinPointCap(yielded++)) co_return;
      Vector3 p = Vector3{static_cast<float>(x) + (z % 2 == 1 ? _nthOffset : 0.0f), 0, static_cast<float>(z)} - middle;
      AddNoise(p, _noise);
      co_yield p * Spread;
    }
  }
}

PointSequence RadialFormation::EvaluatePoints() {
  const int rings = _rings;
  // Rings of no points are no formation (and INT_MIN / -1 is no number).
  const int perRing = rings > 0 ? _amount / rings : 0;
  if (perRing <= 0) co_return;
  // Point j of a ring sits at j x step (+ the odd-ring turn). The direction is
  // turned by one step per point (in double, so 10,000 turns drift by far less
  // than a float's rounding) instead of a cosine and a sine per point.
  const double step = 2 * 3.14159265358979323846 * _rotations / perRing;
  const double cosStep = std::cos(step), sinStep = std::sin(step);
  float ringOffset = 0;
  long long yielded = 0;
  for (int i = 0; i < rings; ++i) {
    const double start = i % 2 == 1 ? _nthOffset : 0.0;
    double c = std::cos(start), s = std::sin(start);
    for (int j = 0; j < perRing; ++j) {
      if (!WithinPointCap(yielded++)) co_return;
      float radius = _radius + ringOffset + static_cast<float>(j) * _radiusGrowthMultiplier;
      Vector3 p{static_cast<float>(c) * radius, 0, static_cast<float>(s) * radius};
      AddNoise(p, _noise);
      co_yield p * Spread;
      const double nc = c * cosStep - s * sinStep;
      s = s * cosStep + c * sinStep;
      c = nc;
    }
    ringOffset += _ringOffset;
  }
}
