/*
 * Keeps a list of behaviours whose members can be added and removed without searching. Each
 * behaviour carries a slot with its state and index, so removal goes straight to its entry.
 * Additions wait in a pending list until Merge folds them into the main one.
 */
#include "engine/runtime/HookList.hpp"

#include <algorithm>

#include "engine/runtime/Assert.hpp"

namespace eng {

void HookList::Add(Behaviour& b) {
  HookSlot& s = b.hookSlots_[which_];
  if (s.state != HookSlot::State::Absent) return;
  s = {HookSlot::State::Pending, static_cast<uint32_t>(pending_.size())};
  pending_.push_back(&b);
  ++count_;
}

void HookList::Remove(Behaviour& b) {
  HookSlot& s = b.hookSlots_[which_];
  switch (s.state) {
    case HookSlot::State::Absent:
      return;
    case HookSlot::State::Pending:
      CG_ASSERT(s.index < pending_.size() && pending_[s.index] == &b);
      // The null entry needs no holes_ flag: pending_ stays non-empty, so Merge runs anyway.
      pending_[s.index] = nullptr;
      break;
    case HookSlot::State::Listed:
      CG_ASSERT(s.index < items_.size() && items_[s.index] == &b);
      // Erasing would shift later entries and make their stored indices wrong.
      items_[s.index] = nullptr;
      holes_ = true;
      break;
  }
  s = {};
  --count_;
}

void HookList::Merge() {
  if (pending_.empty() && !holes_) return;
  std::vector<Behaviour*> add;
  add.reserve(pending_.size());
  for (Behaviour* b : pending_)
    if (b) add.push_back(b);
  pending_.clear();
  std::vector<Behaviour*> merged;
  merged.reserve(count_);
  if (order_ == Order::Execution) {
    auto orderOf = [](const Behaviour* b) { return b->type().executionOrder(); };
    // Ties keep arrival order, and listed behaviours go before new ones: listed orders 0, 5 plus
    // new 0, 3 give 0, new 0, 3, 5.
    std::stable_sort(add.begin(), add.end(), [&](Behaviour* a, Behaviour* b) { return orderOf(a) < orderOf(b); });
    size_t j = 0;
    for (Behaviour* b : items_) {
      if (!b) continue;
      const int o = orderOf(b);
      while (j < add.size() && orderOf(add[j]) < o) merged.push_back(add[j++]);
      merged.push_back(b);
    }
    while (j < add.size()) merged.push_back(add[j++]);
  } else {
    for (Behaviour* b : items_)
      if (b) merged.push_back(b);
    merged.insert(merged.end(), add.begin(), add.end());
  }
  CG_ASSERT(merged.size() == count_);
  // Positions may have shifted, so every slot is rewritten.
  for (size_t i = 0; i < merged.size(); ++i) merged[i]->hookSlots_[which_] = {HookSlot::State::Listed, static_cast<uint32_t>(i)};
  items_.swap(merged);
  holes_ = false;
}

}  // namespace eng
