/*
 * Runs both shakes through one coroutine, which has its own loop because a shake has many phases.
 * The constructors turn their arguments into a single swing rotation. Run then eases from side to
 * side around the start rotation, returns to it and calls the completion callback. If the target
 * is destroyed on the way, the routine ends without that callback.
 */
#include "toolkit/Actions/Shaking.hpp"

#include <utility>

#include "toolkit/Core/EasedRoutine.hpp"

namespace SorvelLibrary::Core::detail {

// m_endValue is computed from m_startValue, so m_startValue must stay declared before it.
ShakeOperation::ShakeOperation(eng::Transform& target, eng::Quaternion move1Shake, int32_t nbrShaking, float duration,
                               float delay, EaseMethod ease, Callback onComplete)
    : m_startValue(target.localRotation()),
      m_onComplete(std::move(onComplete)),
      m_target(target),
      m_endValue(m_startValue * move1Shake),
      m_move1Shake(move1Shake),
      m_nbrShaking(nbrShaking),
      m_duration(duration),
      m_delay(delay) {
  setEaseMethod(OrLinear(std::move(ease)));
}

// Takes the operation by value: the coroutine keeps its own copy, so changing m_endValue below
// leaves the caller's operation reusable.
eng::Routine ShakeOperation::Run(ShakeOperation op) {
  const eng::TimeState& time = CurrentTime();
  float t = 0;
  // Seconds per full swing; the first swing and the return take half.
  const float subdiviser = SafeDuration(op.m_duration) / static_cast<float>(op.m_nbrShaking);
  eng::Quaternion lastRot = op.m_startValue;
  if (op.m_delay > 0) co_await eng::WaitSeconds{op.m_delay};

  // With no swing to make, the shake would wait for ever on an endless
  // return: it is over at once.
  if (op.m_nbrShaking >= 1) {
    for (int32_t i = 0; i < op.m_nbrShaking; ++i) {
      // With a duration of 1 and 4 swings, subdiviser is 0.25: the first swing takes 0.125, the
      // next three 0.75 together and the return 0.125, which adds up to 1.
      const float swing = i == 0 ? subdiviser * 0.5f : subdiviser;
      while (t < 1) {
        t += FrameTime(time) / swing;
        const float factor = op.easeMethod()(t);
        // False only for NaN, in which case this frame writes nothing.
        if (factor == factor) {
          // Looked up again after every wait, since the target may be destroyed between frames.
          eng::Transform* target = op.m_target.get();
          if (!target) co_return;
          target->setLocalRotation(eng::Quaternion::Lerp(lastRot, op.m_endValue, CapAt1(factor)));
        }
        co_await eng::NextFrame{};
      }
      eng::Transform* target = op.m_target.get();
      if (!target) co_return;
      // Read back, so a turn made by someone else bends the next swing.
      lastRot = target->localRotation();
      // After swing 0 the next end is the inverse side, after swing 1 the first side again.
      op.m_endValue = op.m_startValue * (i % 2 == 0 ? eng::Quaternion::Inverse(op.m_move1Shake) : op.m_move1Shake);
      t = 0;
    }

    op.m_endValue = op.m_startValue;
    while (t < 1) {
      // The return is linear and does not use the ease. With zero duration and zero frame time, t
      // becomes NaN: the write is skipped and the loop ends after one frame.
      t = CapAt1(t + FrameTime(time) / (subdiviser * 0.5f));
      eng::Transform* target = op.m_target.get();
      if (!target) co_return;
      if (t == t) target->setLocalRotation(eng::Quaternion::Lerp(lastRot, op.m_startValue, t));
      co_await eng::NextFrame{};
    }
  }
  eng::Transform* target = op.m_target.get();
  if (!target) co_return;
  // Removes any rounding left by the interpolation before the callback runs.
  target->setLocalRotation(op.m_startValue);
  if (op.m_onComplete) op.m_onComplete();
}

}  // namespace SorvelLibrary::Core::detail

namespace SorvelLibrary::Core::Actions {

namespace {
eng::Quaternion SwingOf(eng::Vector3 axes, eng::Vector3 intensity) {
  return eng::Quaternion::Euler(axes.x * intensity.x, axes.y * intensity.y, axes.z * intensity.z);
}
}  // namespace

Shaking::Shaking(eng::Transform& _target, eng::Vector3 _axes, eng::Vector3 _intensity, int32_t _nbrShaking,
                 float _duration, float _delay, EaseMethod _easingMethod, Callback _onComplete)
    : ShakeOperation(_target, SwingOf(_axes, _intensity), _nbrShaking, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete)) {}

ShakingUI::ShakingUI(eng::Transform& _target, float _intensity, int32_t _nbrShaking, float _duration, float _delay,
                     EaseMethod _easingMethod, Callback _onComplete)
    : ShakeOperation(_target, eng::Quaternion::Euler(0, 0, _intensity), _nbrShaking, _duration, _delay,
                     std::move(_easingMethod), std::move(_onComplete)) {}

}  // namespace SorvelLibrary::Core::Actions
