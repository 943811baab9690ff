#pragma once
// A two-phase scale: from the start to value1, then on to value2, one ease
// for both phases.
#include "engine/math/Vector.hpp"
#include "engine/scene/Transform.hpp"
#include "toolkit/Core/Callback.hpp"
#include "toolkit/Core/ISorvelOperation.hpp"
#include "toolkit/Core/SorvelOperation.hpp"

namespace SorvelLibrary::Core::Actions {

class Bounce : public SorvelOperation, public ISorvelOperation {
 public:
  // The start is the zero scale with isFrom0, else the current local scale.
  Bounce(eng::Transform& _target, eng::Vector3 _value1, eng::Vector3 _value2, float _duration1, float _duration2,
         float _delay, EaseMethod _easingMethod, Callback _onComplete, bool isFrom0);

  eng::Vector3 startValue() const { return m_startValue; }
  void setStartValue(eng::Vector3 v) { m_startValue = v; }
  eng::Transform* target() const { return m_target.get(); }
  eng::Vector3 value1() const { return m_value1; }
  eng::Vector3 value2() const { return m_value2; }
  float duration1() const { return m_duration1; }
  float duration2() const { return m_duration2; }
  float delay() const { return m_delay; }

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  static eng::Routine Run(Bounce op);

  eng::Vector3 m_startValue;
  Callback m_onComplete;
  eng::Ref<eng::Transform> m_target;
  eng::Vector3 m_value1;
  eng::Vector3 m_value2;
  float m_duration1;
  float m_duration2;
  float m_delay;
};

}  // namespace SorvelLibrary::Core::Actions
