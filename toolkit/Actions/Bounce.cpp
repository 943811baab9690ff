/*
 * Scales a transform through two eased phases inside a coroutine. The constructor fixes the start
 * scale and the easing, and both Execute overloads hand an operation to Run, which waits the
 * delay, plays the phases in order and then calls the completion callback. A target that dies on
 * the way ends the routine without that callback.
 */
#include "toolkit/Actions/Bounce.hpp"

#include <utility>

#include "toolkit/Core/EasedRoutine.hpp"

namespace SorvelLibrary::Core::Actions {

Bounce::Bounce(eng::Transform& _target, eng::Vector3 _value1, eng::Vector3 _value2, float _duration1, float _duration2,
               float _delay, EaseMethod _easingMethod, Callback _onComplete, bool isFrom0)
    : m_startValue(isFrom0 ? eng::Vector3::zero() : _target.localScale()),
      m_onComplete(std::move(_onComplete)),
      m_target(_target),
      m_value1(_value1),
      m_value2(_value2),
      m_duration1(_duration1),
      m_duration2(_duration2),
      m_delay(_delay) {
  setEaseMethod(OrLinear(std::move(_easingMethod)));
}

eng::Routine Bounce::Execute() const& { return Run(*this); }
eng::Routine Bounce::Execute() && { return Run(std::move(*this)); }

// Taken by value, so the coroutine owns its operation and the caller's may be destroyed while it
// runs.
eng::Routine Bounce::Run(Bounce op) {
  const eng::TimeState& time = detail::CurrentTime();
  float t = 0;
  if (op.m_delay > 0) co_await eng::WaitSeconds{op.m_delay};

  // Both phases are the standard eased loop; the second starts in the step
  // that ends the first, with that frame's time.
  struct Phase {
    eng::Vector3 from, to;
    float duration;
  };
  const Phase phases[2] = {{op.m_startValue, op.m_value1, detail::SafeDuration(op.m_duration1)},
                           {op.m_value1, op.m_value2, detail::SafeDuration(op.m_duration2)}};
  for (const Phase& phase : phases) {
    t = 0;
    while (t < 1) {
      t += detail::FrameTime(time) / phase.duration;
      const float factor = op.easeMethod()(t);
      // False only for NaN: such a step leaves the scale alone.
      if (factor == factor) {
        eng::Transform* target = op.m_target.get();
        if (!target) co_return;
        target->setLocalScale(phase.from + (phase.to - phase.from) * detail::Clamp01(factor));
      }
      co_await eng::NextFrame{};
    }
    eng::Transform* target = op.m_target.get();
    if (!target) co_return;
    // Lands exactly on the phase's end, whatever the easing returned last.
    target->setLocalScale(phase.to);
  }
  if (op.m_onComplete) op.m_onComplete();
}

}  // namespace SorvelLibrary::Core::Actions
