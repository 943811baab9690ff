// An object's component list keeps the first few inside the object and the
// transform inside the object itself: order, removal and freeing must hold
// across the spill to the heap (leaks and double frees show under ASan).
#include <gtest/gtest.h>

#include <vector>

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneGraph.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {
int g_freed = 0;
class Numbered : public Component {
  CG_OBJECT(Numbered)
 public:
  int n = 0;
  ~Numbered() override { ++g_freed; }
};
CG_DEFINE_TYPE(Numbered, Component, "ComponentListNumbered") {}

std::vector<int> Order(const SceneObject& o) {
  std::vector<int> v;
  for (auto& c : o.components())
    v.push_back(c.get() == &o.transform() ? -1 : static_cast<Numbered*>(c.get())->n);
  return v;
}
}  // namespace

TEST(ComponentList, KeepsOrderThroughGrowthAndRemovalAndFreesAllButTheTransform) {
  for (int count : {2, 3, 9}) {  // inside the object, at its edge, spilled
    SCOPED_TRACE(count);
    g_freed = 0;
    {
      SceneObject o("o");
      std::vector<Numbered*> added;
      for (int i = 0; i < count; ++i) {
        added.push_back(o.AddComponent<Numbered>());
        added.back()->n = i;
      }
      ASSERT_EQ(o.components().size(), static_cast<size_t>(count + 1));
      EXPECT_EQ(o.components()[0].get(), &o.transform());
      SceneGraph::DestroyNow(*added[1]);  // from the middle
      SceneGraph::DestroyNow(o.transform());  // refused: the transform stays
      EXPECT_EQ(g_freed, 1);
      std::vector<int> want{-1, 0};
      for (int i = 2; i < count; ++i) want.push_back(i);
      EXPECT_EQ(Order(o), want);
      EXPECT_EQ(o.GetComponent<Numbered>(), added[0]);
    }
    EXPECT_EQ(g_freed, count);
  }
}
