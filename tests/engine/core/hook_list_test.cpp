// The hook lists of the frame loop: order, pending additions, removals under a pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/HookList.hpp"

using namespace eng;

namespace {

struct Late : Behaviour {
  CG_OBJECT(Late)
};
CG_DEFINE_TYPE(Late, Behaviour, "HookListLate") { b.order(10); }
struct Early : Behaviour {
  CG_OBJECT(Early)
};
CG_DEFINE_TYPE(Early, Behaviour, "HookListEarly") { b.order(-10); }

// Stand-alone behaviours: a hook list needs no engine.
struct Behaviours {
  // Behaviours are held by pointer, so their addresses stay put as the vector grows. The tests
  // declare this before the list, so the behaviours outlive it.
  std::vector<std::unique_ptr<Behaviour>> all;
  template <class T>
  Behaviour& make(const char* name) {
    all.push_back(std::make_unique<T>());
    all.back()->setName(name);
    return *all.back();
  }
};

// Reading the names takes a real pass, so the call also merges pending additions into the list.
std::vector<std::string> Names(HookList& l) {
  std::vector<std::string> out;
  l.Run([&](Behaviour& b) { out.push_back(b.name()); });
  return out;
}

// Plain sets no order of its own; the tests expect the default to lie between -10 and 10.
struct Plain : Behaviour {
  CG_OBJECT(Plain)
};
CG_DEFINE_TYPE(Plain, Behaviour, "HookListPlain") {}

TEST(HookList, KeepsExecutionOrderThenArrivalAcrossMerges) {
  Behaviours bs;
  HookList l(HookListId::Frame, HookList::Order::Execution);
  Behaviour& late = bs.make<Late>("late");
  Behaviour& plain1 = bs.make<Plain>("plain1");
  Behaviour& early = bs.make<Early>("early");
  l.Add(late);
  l.Add(plain1);
  l.Add(plain1);  // twice: listed once
  EXPECT_EQ(Names(l), (std::vector<std::string>{"plain1", "late"}));
  Behaviour& plain2 = bs.make<Plain>("plain2");
  l.Add(plain2);
  // early arrives last but has order -10, so the merge puts it first. plain2 shares plain1's order
  // and goes behind it, and late with order 10 stays at the end.
  l.Add(early);
  EXPECT_EQ(Names(l), (std::vector<std::string>{"early", "plain1", "plain2", "late"}));
  EXPECT_EQ(l.size(), 4u);
}

TEST(HookList, AdditionsDuringAPassWaitAndRemovalsAreSkipped) {
  Behaviours bs;
  HookList l(HookListId::Frame, HookList::Order::Execution);
  Behaviour& a = bs.make<Plain>("a");
  Behaviour& b = bs.make<Plain>("b");
  Behaviour& c = bs.make<Plain>("c");
  Behaviour& added = bs.make<Plain>("added");
  for (Behaviour* x : {&a, &b, &c}) l.Add(*x);
  std::vector<std::string> seen;
  l.Run([&](Behaviour& x) {
    seen.push_back(x.name());
    if (&x == &a) {
      l.Remove(b);  // later in this pass: skipped
      l.Add(added);  // waits for the next pass
      l.Remove(a);   // itself, while running
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(l.Contains(a));
  // A pending addition already counts as contained, though this pass did not visit it.
  EXPECT_TRUE(l.Contains(added));
  EXPECT_EQ(Names(l), (std::vector<std::string>{"c", "added"}));
  // Removed while pending: never listed.
  l.Add(a);
  l.Remove(a);
  EXPECT_EQ(Names(l), (std::vector<std::string>{"c", "added"}));
  EXPECT_EQ(l.size(), 2u);
}

TEST(HookList, RunOnceEmptiesTheQueueAndSkipsOnesFreedDuringThePass) {
  Behaviours bs;
  HookList q(HookListId::FirstFrame, HookList::Order::Arrival);
  Behaviour& late = bs.make<Late>("late");
  Behaviour& early = bs.make<Early>("early");
  // Owned apart from bs so that the test can free it in the middle of a pass.
  auto doomed = std::make_unique<Plain>();
  doomed->setName("doomed");
  Behaviour& requeued = bs.make<Plain>("requeued");
  q.Add(late);
  q.Add(early);
  q.Add(*doomed);
  std::vector<std::string> seen;
  q.RunOnce([&](Behaviour& x) {
    seen.push_back(x.name());
    // An entry has left the queue by the time its callback runs.
    EXPECT_FALSE(q.Contains(x));
    if (&x == &late) {
      q.Remove(*doomed);
      doomed.reset();  // freed under the pass: its entry was cleared first
      q.Add(requeued);
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"late", "early"})) << "arrival order, not execution order";
  // What remains is requeued: it was added during the pass and waits for the next one.
  EXPECT_EQ(q.size(), 1u);
  seen.clear();
  q.RunOnce([&](Behaviour& x) { seen.push_back(x.name()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"requeued"}));
  EXPECT_EQ(q.size(), 0u);
}

}  // namespace
