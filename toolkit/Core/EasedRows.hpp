#pragma once
// The steady loop of single-phase operations as rows of one table per
// operation type, stepped inside the scheduler's own queue.
//
// A routine whose loop runs as a row suspends with a row entry exactly where
// its next-frame wait would push its frame (eng::detail::PushRowWait), so
// its frame phase and its order against every other routine (the last
// writer of a property wins) stay its own. The scheduler hands each run of
// consecutive entries of one table to StepRun, which steps them in order:
// the same progress, ease and write as EasedRoutine::Run's loop, with no
// coroutine resume, reading rows laid out one after another.
//
// The row's routine stays alive, suspended: its handle, StopOne/StopAll, the
// host's end and a scene load stop it as before. Stopping it destroys its
// frame, whose RowLink frees the row; the stopped routine's entry is skipped
// by the scheduler's id check, and a freed row serves only a routine with a
// new id. Once the progress has passed 1 or the target is gone, the row
// resumes its routine at its own place in the queue, which writes the exact
// end and calls back as the loop always did.
#include "engine/runtime/Coroutine.hpp"
#include <cstdint>
#include <vector>

#include "engine/identity/Object.hpp"
#include "engine/runtime/LowestFreeSet.hpp"
#include "engine/runtime/Routine.hpp"
#include "engine/runtime/RoutineScheduler.hpp"
#include "engine/runtime/Time.hpp"
#include "toolkit/Core/EasedRoutine.hpp"

namespace SorvelLibrary::Core::detail {

template <class Op, class State>
class EasedRows final : public eng::detail::RowTable {
 public:
  using Target = typename State::TargetType;
  using Values = typename State::Values;
  // What a step reads. The progress, the one value a step writes, has an
  // array of its own, so a frame writes back no row.
  struct Row {
    float duration;
    EaseMethod::Function ease;
    const eng::TimeState* time;
    Target* target;
    const eng::LifeToken* token;  // the target's; the routine's own Ref keeps it alive
    Values values;
  };

  // Never freed: a routine holding a row may end in any scheduler at any
  // time, even at exit.
  static EasedRows& Get() {
    static EasedRows* table = new EasedRows();
    return *table;
  }

  uint32_t Add(float t, const Row& row, std::coroutine_handle<> leaf) {
    if (!free_.empty()) {
      const uint32_t i = free_.takeLowest();
      progress_[i] = t;
      rows_[i] = row;
      leaves_[i] = leaf;
      return i;
    }
    progress_.push_back(t);
    rows_.push_back(row);
    leaves_.push_back(leaf);
    return static_cast<uint32_t>(rows_.size() - 1);
  }
  void Free(uint32_t i) { free_.insert(i); }
  float progress(uint32_t i) const { return progress_[i]; }

  const eng::detail::RoutineEntry* StepRun(eng::RoutineScheduler& scheduler, const eng::detail::RoutineEntry* e,
                                           const eng::detail::RoutineEntry* end) override {
    // The target's life token and the written property are scattered over
    // memory: fetching them some rows ahead lets their misses overlap. Bytes
    // 64 to 127 of the target hold a transform's local pose and change count.
    constexpr std::ptrdiff_t kAhead = 16;
    for (; e != end && IsOwn(*e); ++e) {
      if (end - e > kAhead && IsOwn(e[kAhead])) {
        const Row& ahead = rows_[eng::detail::RowIndexOf(e[kAhead].ref)];
        const char* target = reinterpret_cast<const char*>(ahead.target);
        __builtin_prefetch(ahead.token);
        __builtin_prefetch(target + 64, 1);
        __builtin_prefetch(target + 127, 1);
      }
      if (!scheduler.RowWaiting(e->id)) continue;
      const uint32_t i = eng::detail::RowIndexOf(e->ref);
      const Row& r = rows_[i];
      float& t = progress_[i];
      if (t < 1) {
        t += FrameTime(*r.time) / r.duration;
        const float factor = r.ease(t);
        if (factor != factor) {  // see Run: no write this frame
          scheduler.RowKeep(*e);
          continue;
        }
        if (r.token->object) {
          EasedRoutine::WriteRow<Op>(*r.target, r.values, factor);
          scheduler.RowKeep(*e);
          continue;
        }
      }
      // rows_ may grow under the resume (a callback starting operations):
      // nothing of it is held across.
      scheduler.RowResume(e->id, leaves_[i]);
    }
    return e;
  }

 private:
  EasedRows() = default;

  std::vector<float> progress_;
  std::vector<Row> rows_;
  std::vector<std::coroutine_handle<>> leaves_;
  eng::LowestFreeSet free_;
};

// A local of the routine's frame: the row it holds, freed when the loop
// comes back or the frame is destroyed (the routine was stopped).
template <class Op, class State>
class RowLink {
 public:
  using Table = EasedRows<Op, State>;
  RowLink() = default;
  RowLink(const RowLink&) = delete;
  RowLink& operator=(const RowLink&) = delete;
  ~RowLink() {
    if (row_ != kNone) Table::Get().Free(row_);
  }

  // Waits until the row hands the loop back, with the progress it reached.
  struct Awaiter {
    RowLink& link;
    State& s;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
      Table& table = Table::Get();
      Target* target = s.target.get();
      link.row_ = table.Add(
          s.t, {s.duration, s.easeFunction, s.time, target, target->lifeToken(), static_cast<const Values&>(s)}, h);
      eng::detail::PushRowWait(table, link.row_);
    }
    void await_resume() {
      Table& table = Table::Get();
      s.t = table.progress(link.row_);
      table.Free(std::exchange(link.row_, kNone));
    }
  };
  Awaiter Wait(State& s) { return {*this, s}; }

 private:
  using Target = typename Table::Target;
  using Values = typename Table::Values;
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t row_ = kNone;
};

}  // namespace SorvelLibrary::Core::detail
