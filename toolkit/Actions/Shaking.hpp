#pragma once
// Rotation shakes: swing from rest to one side, across to the other side and
// back a number of times, then return to the rest rotation exactly.
// Shaking swings about any weighted axes, ShakingUI about Z only.
#include <cstdint>
#include <utility>

#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Transform.hpp"
#include "toolkit/Core/Callback.hpp"
#include "toolkit/Core/ISorvelOperation.hpp"
#include "toolkit/Core/SorvelOperation.hpp"

namespace SorvelLibrary::Core::detail {

// The fields and the routine the two shakes share.
class ShakeOperation : public SorvelOperation, public ISorvelOperation {
 public:
  // The rest rotation the shake returns to.
  eng::Quaternion startValue() const { return m_startValue; }
  void setStartValue(eng::Quaternion q) { m_startValue = q; }
  eng::Transform* target() const { return m_target.get(); }
  // The rotation the current swing heads for (of this operation, not of a
  // running copy).
  eng::Quaternion endValue() const { return m_endValue; }
  // One swing away from rest.
  eng::Quaternion move1Shake() const { return m_move1Shake; }
  int32_t nbrShaking() const { return m_nbrShaking; }
  float duration() const { return m_duration; }
  float delay() const { return m_delay; }

  eng::Routine Execute() const& override { return Run(*this); }
  eng::Routine Execute() && { return Run(std::move(*this)); }

 protected:
  ShakeOperation(eng::Transform& target, eng::Quaternion move1Shake, int32_t nbrShaking, float duration, float delay,
                 EaseMethod ease, Callback onComplete);
  static eng::Routine Run(ShakeOperation op);

 private:
  eng::Quaternion m_startValue;
  Callback m_onComplete;
  eng::Ref<eng::Transform> m_target;
  eng::Quaternion m_endValue;
  eng::Quaternion m_move1Shake;
  int32_t m_nbrShaking;
  float m_duration;
  float m_delay;
};

}  // namespace SorvelLibrary::Core::detail

namespace SorvelLibrary::Core::Actions {

class Shaking : public detail::ShakeOperation {
 public:
  // One swing turns by the Euler angles _axes * _intensity (degrees,
  // componentwise) about the object's own axes.
  Shaking(eng::Transform& _target, eng::Vector3 _axes, eng::Vector3 _intensity, int32_t _nbrShaking, float _duration,
          float _delay, EaseMethod _easingMethod, Callback _onComplete);
};

class ShakingUI : public detail::ShakeOperation {
 public:
  // One swing turns by _intensity degrees about Z.
  ShakingUI(eng::Transform& _target, float _intensity, int32_t _nbrShaking, float _duration, float _delay,
            EaseMethod _easingMethod, Callback _onComplete);
};

}  // namespace SorvelLibrary::Core::Actions
