#pragma once
// The common shape of the single-phase operations: one target, a start and
// an end value, a duration, a delay and a completion callback, kept in the
// EasedState that their routine runs on. `Op` is the operation itself; it
// reads its start in its constructors and says how it writes (EasedRoutine.hpp).
#include <utility>

#include "engine/scene/Object.hpp"
#include "toolkit/Core/Callback.hpp"
#include "toolkit/Core/EasedRoutine.hpp"
#include "toolkit/Core/ISorvelOperation.hpp"
#include "toolkit/Core/SorvelOperation.hpp"

namespace SorvelLibrary::Core {

template <class Op, class Value, class Target, class Extra = detail::NoExtra>
class EasedOperation : public SorvelOperation, public ISorvelOperation {
 public:
  using State = detail::EasedState<Value, Target, Extra>;
  using Values = typename State::Values;

  eng::Routine Execute() const& override { return detail::EasedRoutine::Run<Op>(RunState()); }
  eng::Routine Execute() && { return detail::EasedRoutine::Run<Op>(std::move(*this).RunState()); }

  // The value at progress 0; may be overwritten until the routine starts.
  Value startValue() const { return m_state.start; }
  void setStartValue(Value v) { m_state.start = v; }

  // Null once the target has been destroyed.
  Target* target() const { return m_state.target.get(); }
  Value endValue() const { return m_state.end; }
  float duration() const { return m_state.duration; }
  float delay() const { return m_state.delay; }

 protected:
  EasedOperation(Target* target, Value start, Value end, float duration, float delay, EaseMethod ease,
                 Callback onComplete, Extra extra = {}) {
    m_state.target = target;
    m_state.start = start;
    m_state.end = end;
    m_state.duration = duration;
    m_state.delay = delay;
    m_state.extra = std::move(extra);
    m_state.SetOnComplete(std::move(onComplete));
    setEaseMethod(OrLinear(std::move(ease)));
  }

  // The state a new routine runs on, with the operation's ease.
  State RunState() const& {
    State s = m_state;
    s.SetEase(easeMethod());
    return s;
  }
  State RunState() && {
    m_state.SetEase(easeMethod());
    return std::move(m_state);
  }

  State m_state;
};

}  // namespace SorvelLibrary::Core
