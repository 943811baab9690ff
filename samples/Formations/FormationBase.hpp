#pragma once
// Unit formations: a formation yields the places of its units relative to its
// owner (y always 0), one point per step, read live from its fields. An army
// (ExampleArmy) walks units to them; FormationRenderer shows them as guides.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "samples/Formations/PointSequence.hpp"

class FormationBase : public eng::Behaviour {
  CG_OBJECT(FormationBase)
 public:
  float _noise = 0;  // designer range 0..1: scale of the Perlin jitter
  float Spread = 1;  // overall scale

  // The most points one walk yields. Sizes past it are designer data no army
  // can hold: the walk stops there and one error names the formation.
  static constexpr long long kMaxPoints = 20000;

  virtual formations::PointSequence EvaluatePoints() = 0;
  // (n, 0, n) with n the Perlin noise at (pos.x, pos.z) x _noise. With _noise 0
  // every point gets the same shift, the noise at (0, 0).
  eng::Vector3 GetNoise(eng::Vector3 pos) const;

 protected:
  // Whether a walk may yield its next point after `yielded` points; past the
  // cap it logs once per formation.
  bool WithinPointCap(long long yielded);

 private:
  bool m_capLogged = false;
};

class BoxFormation : public FormationBase {
  CG_OBJECT(BoxFormation)
 public:
  int _unitWidth = 5;
  int _unitDepth = 5;
  bool _hollow = false;
  float _nthOffset = 0;  // x shift of every odd row

  formations::PointSequence EvaluatePoints() override;
};

class RadialFormation : public FormationBase {
  CG_OBJECT(RadialFormation)
 public:
  int _amount = 10;
  float _radius = 1;
  float _radiusGrowthMultiplier = 0;
  float _rotations = 1;
  int _rings = 1;
  float _ringOffset = 1;
  float _nthOffset = 0;  // angle shift of every odd ring, radians

  RadialFormation() { Spread = 1; }
  formations::PointSequence EvaluatePoints() override;
};
