#pragma once
// The behaviours one hook is called on, in a stable order. Additions wait as
// pending until the next pass starts, so a running pass never sees them;
// removals clear their entry, so a pass skips behaviours removed under it
// (even ones freed since). Each behaviour records where it sits in a HookSlot.
#include <cstdint>
#include <vector>

#include "engine/scene/Behaviour.hpp"

namespace eng {

class HookList {
 public:
  enum class Order {
    Execution,  // by the type's execution order, then by arrival
    Arrival,    // in the order behaviours were added
  };
  HookList(HookListId which, Order order) : which_(static_cast<size_t>(which)), order_(order) {}
  HookList(const HookList&) = delete;
  HookList& operator=(const HookList&) = delete;

  // Absent -> Pending; a behaviour already in the list stays where it is.
  void Add(Behaviour& b);
  // Pending or Listed -> Absent.
  void Remove(Behaviour& b);
  bool Contains(const Behaviour& b) const { return b.hookSlots_[which_].state != HookSlot::State::Absent; }
  // Behaviours in the list, pending ones included.
  size_t size() const { return count_; }

  // Calls f on every listed behaviour (pending ones join first).
  template <class F>
  void Run(F&& f) {
    Merge();
    for (size_t i = 0; i < items_.size(); ++i)
      if (Behaviour* b = items_[i]) f(*b);
  }
  // Like Run, but each behaviour leaves the list just before f sees it; ones
  // added during the pass wait for the next (the first-frame queue).
  template <class F>
  void RunOnce(F&& f) {
    Merge();
    for (size_t i = 0; i < items_.size(); ++i) {
      Behaviour* b = items_[i];
      if (!b) continue;
      items_[i] = nullptr;
      b->hookSlots_[which_] = {};
      --count_;
      f(*b);
    }
    items_.clear();
    holes_ = false;
  }

 private:
  void Merge();

  size_t which_;
  Order order_;
  std::vector<Behaviour*> items_;    // listed; null where removed
  std::vector<Behaviour*> pending_;  // added since the last pass; null where removed
  size_t count_ = 0;
  bool holes_ = false;
};

}  // namespace eng
