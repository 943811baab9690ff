// CG_ASSERT stops at a broken invariant of the engine's own bookkeeping,
// naming where and what. Checked on in this file whatever the build type
// (SlotList is a template, so its checks follow the including file).
#define CG_ASSERTS_ON 1
#include <gtest/gtest.h>

#include "engine/runtime/Assert.hpp"
#include "engine/runtime/SlotList.hpp"

// Death tests need fork (not in the browser build).
#if GTEST_HAS_DEATH_TEST
namespace {

struct Item {
  int32_t slot = -1;
};
using Items = eng::SlotList<Item, &Item::slot>;

TEST(AssertDeathTest, ABrokenInvariantPrintsFileLineAndConditionAndAborts) {
  EXPECT_DEATH(CG_ASSERT(1 + 1 == 3), R"(assert_test\.cpp:[0-9]+: internal check failed: 1 \+ 1 == 3)");
}

TEST(AssertDeathTest, RemovingAnItemThatAnotherListHoldsStopsAtTheCause) {
  Items a, b;
  Item x, y;
  a.add(x);
  b.add(y);
  // y claims slot 0 of b; removing it from a would overwrite a's x silently.
  EXPECT_DEATH(a.remove(y), R"(SlotList\.hpp:[0-9]+: internal check failed)");
  EXPECT_EQ(b.remove(y), 0);
  EXPECT_EQ(a.remove(x), 0);
  EXPECT_TRUE(a.empty() && b.empty());
}

}  // namespace
#endif
