// Transform::changeCount: every way a world pose can change makes it grow,
// for the transform itself and for everything below it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {
// root -> mid -> leaf, and a second root `other` (moved often, so its chain
// sums to more than root's: reparenting there must still count).
struct Chain {
  Engine e;
  Transform *root, *mid, *leaf, *other;
  Chain() {
    root = &e.CreateObject("root")->transform();
    mid = &e.CreateObject("mid")->transform();
    leaf = &e.CreateObject("leaf")->transform();
    other = &e.CreateObject("other")->transform();
    mid->SetParent(root);
    leaf->SetParent(mid);
    for (int i = 0; i < 5; ++i) other->setLocalPosition({static_cast<float>(i), 0, 0});
  }
};
}  // namespace

TEST(TransformChangeCount, GrowsForEveryChangeOfTheWorldPoseBelowIt) {
  struct Case {
    const char* what;
    std::function<void(Chain&)> change;
  };
  const Case cases[] = {
      {"ancestor moves", [](Chain& c) { c.root->setPosition({1, 2, 0}); }},
      {"ancestor scales", [](Chain& c) { c.root->setLocalScale({2, 2, 1}); }},
      {"ancestor turns", [](Chain& c) { c.root->Rotate({0, 0, 30}); }},
      {"parent moves locally", [](Chain& c) { c.mid->Translate({0, 1, 0}); }},
      {"own local scale", [](Chain& c) { c.leaf->setLocalScale({3, 3, 3}); }},
      {"own euler angles", [](Chain& c) { c.leaf->setLocalEulerAngles({0, 0, 10}); }},
      {"reparented under a busier root", [](Chain& c) { c.mid->SetParent(c.other, false); }},
      {"reparented to the top", [](Chain& c) { c.leaf->SetParent(nullptr, false); }},
      {"reparented, world pose kept", [](Chain& c) { c.leaf->SetParent(c.other, true); }},
      {"ancestor read from JSON",
       [](Chain& c) {
         ReadContext rc;  // the way a scene file or a JSON overwrite sets it
         Transform::StaticType().findField("localScale")->read(c.root, Json::array({2, 2, 1}), rc);
       }},
  };
  for (const Case& k : cases) {
    Chain c;
    const uint64_t before = c.leaf->changeCount();
    k.change(c);
    EXPECT_GT(c.leaf->changeCount(), before) << k.what;
    const uint64_t after = c.leaf->changeCount();
    EXPECT_EQ(c.leaf->changeCount(), after) << k.what << ": reading does not count";
  }
}

TEST(TransformChangeCount, ChangesBelowOrBesideDoNotCount) {
  Chain c;
  const uint64_t mid = c.mid->changeCount();
  c.leaf->setLocalPosition({5, 5, 5});
  c.other->setLocalScale({4, 4, 4});
  c.leaf->SetSiblingIndex(0);
  EXPECT_EQ(c.mid->changeCount(), mid);
}

// Moving a subtree back and forth between parents never brings an old count
// back: a consumer holding an old count would miss the change.
TEST(TransformChangeCount, NeverRepeatsAcrossReparenting) {
  Chain c;
  uint64_t last = c.leaf->changeCount();
  for (int i = 0; i < 20; ++i) {
    c.mid->SetParent(i % 2 ? c.root : c.other, i % 3 == 0);
    if (i % 4 == 0) c.other->setLocalPosition({static_cast<float>(i), 0, 0});
    uint64_t now = c.leaf->changeCount();
    EXPECT_GT(now, last) << "step " << i;
    last = now;
  }
}
