// Scene-graph extensions: child lookup, per-axis setters, the component
// copier and the delayed call, on real engine objects and frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"
#include "helpers/Extensions/BehaviourExtensions.hpp"
#include "helpers/Extensions/SceneObjectExtensions.hpp"
#include "helpers/Extensions/TransformExtensions.hpp"
#include "helpers/Tools/Lights/LightParameter.hpp"
#include "helpers/Tools/Physics/Magnet.hpp"

namespace {

using eng::SceneObject;
using eng::Transform;
using eng::Vector3;

// Fields for the copier: public and unmarked, marked, inherited marked, a reference.
struct CopyBase : eng::Behaviour {
  CG_OBJECT(CopyBase)
 public:
  int basePublic = 0;
  int baseMarked = 0;
};
// Both fields are registered, but only baseMarked carries a flag. This lets the test tell "known
// to reflection" from "copied".
CG_DEFINE_TYPE(CopyBase, eng::Behaviour, "CopyTestBase") {
  b.field("basePublic", &CopyBase::basePublic);
  b.field("baseMarked", &CopyBase::baseMarked, eng::kSerializeField);
}
struct CopyDerived : CopyBase {
  CG_OBJECT(CopyDerived)
 public:
  float speed = 0;
  std::string label;
  eng::Ref<SceneObject> target;
  std::vector<int> table;
  int createdWith = -1;  // set by OnCreate, before the copy
  // Stores the value marked has at creation time. The start value -1 means the step never ran, 0
  // that it ran before the copy, and 7 that it ran after it.
  void OnCreate() override { createdWith = marked; }
  int marked = 0;
};
// Lists only the fields this type adds; baseMarked must reach the copier through the base type
// named here. createdWith is not registered, so its value in the copy comes from the copy's own
// OnCreate.
CG_DEFINE_TYPE(CopyDerived, CopyBase, "CopyTestDerived") {
  b.field("speed", &CopyDerived::speed);
  b.field("label", &CopyDerived::label, eng::kSerializeField);
  b.field("target", &CopyDerived::target, eng::kSerializeField);
  b.field("table", &CopyDerived::table, eng::kSerializeField);
  // Carries other flags than the fields above and is still expected to be copied, so being hidden
  // does not exclude a field.
  b.field("marked", &CopyDerived::marked, eng::kHidden | eng::kMarked);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own empty engine.
// Objects are created through that engine, and the tests hold plain pointers that they never
// delete.
struct Hierarchy : ::testing::Test {
  eng::Engine e;
  SceneObject* Child(SceneObject* parent, const char* name) { return e.CreateObject(name, &parent->transform()); }
};

// Each number in a path selects a child of the transform reached so far, in creation order: {1, 0}
// goes from root to B and then to B0. An empty path returns the start itself.
TEST_F(Hierarchy, GetChildWalksIndexPaths) {
  SceneObject* root = e.CreateObject("root");
  SceneObject* a = Child(root, "A");
  SceneObject* b = Child(root, "B");
  SceneObject* b0 = Child(b, "B0");
  Child(a, "A0");
  struct Case {
    std::vector<int> path;
    Transform* expected;  // null: an error
  };
  // The failing paths go wrong in different places: {2} is past root's two children, {1, 1} fails
  // on the second step because B has one child, and {-1} is negative.
  const Case cases[] = {
      {{}, &root->transform()}, {{1, 0}, &b0->transform()}, {{0}, &a->transform()}, {{2}, nullptr}, {{1, 1}, nullptr},
      {{-1}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.path));
    if (c.expected) {
      EXPECT_EQ(TransformExtensions::GetChild(root->transform(), c.path), c.expected);
      EXPECT_EQ(SceneObjectExtensions::GetChild(*root, c.path), c.expected);
    } else {
      EXPECT_THROW(TransformExtensions::GetChild(root->transform(), c.path), std::out_of_range);
    }
  }
  // The overload with a single index follows the same rule as a path of length one, including the
  // error.
  EXPECT_EQ(SceneObjectExtensions::GetChild(*root, 1), &b->transform());
  EXPECT_THROW(SceneObjectExtensions::GetChild(*root, 5), std::out_of_range);
}

TEST_F(Hierarchy, BreadthFirstAndDepthFirstFindDifferentObjects) {
  // root ─ A ─ A1 "X"
  //      └ B "X" ─ B1 "Y"
  SceneObject* root = e.CreateObject("root");
  SceneObject* a = Child(root, "A");
  SceneObject* a1 = Child(a, "X");
  SceneObject* b = Child(root, "X");
  SceneObject* y = Child(b, "Y");
  struct Case {
    const char* name;
    Transform* breadth;
    Transform* depth;
  };
  // For "X", the breadth search visits root, A and B, so it meets B before anything on the second
  // level. The depth search goes down into A first and finds A1. "Y" occurs once, so both searches
  // agree on it.
  const Case cases[] = {
      {"X", &b->transform(), &a1->transform()},
      {"root", &root->transform(), nullptr},  // breadth starts with the parent itself, depth does not
      {"Y", &y->transform(), &y->transform()},
      {"x", nullptr, nullptr},  // case-sensitive
      {"missing", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildBreadth(root->transform(), c.name), c.breadth);
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildDepth(root->transform(), c.name), c.depth);
  }
}

TEST_F(Hierarchy, BreadthFirstMatchesWholeNamesOfEveryLength) {
  // Per length, decoys that differ from the wanted name in one byte (each
  // position in turn), one byte longer or one shorter come first in the queue.
  for (size_t len = 0; len <= 19; ++len) {
    SCOPED_TRACE(len);
    std::string want;
    for (size_t i = 0; i < len; ++i) want += static_cast<char>('a' + i);
    SceneObject* root = e.CreateObject("root");
    for (size_t i = 0; i < len; ++i) {
      std::string decoy = want;
      // The wanted name uses only the lowercase letters a to s, so an uppercase Z is a real
      // difference at every position.
      decoy[i] = 'Z';
      Child(root, decoy.c_str());
    }
    Child(root, (want + "a").c_str());
    // Length 0 has no shorter name. Without this check, len - 1 would wrap around and substr would
    // return the empty string, a true match placed ahead of the intended one.
    if (len > 0) Child(root, want.substr(0, len - 1).c_str());
    // The real match sits one level below the decoys, so breadth-first order compares every decoy
    // before reaching it. A match on just a prefix or on part of the name would return a decoy
    // instead.
    SceneObject* hit = Child(Child(root, "deeper"), want.c_str());
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildBreadth(root->transform(), want), &hit->transform());
    e.DestroyImmediate(root);
  }
}

TEST_F(Hierarchy, AxisSettersChangeOneComponentInTheirSpace) {
  SceneObject* parent = e.CreateObject("parent");
  // An offset and scaled parent, turned by 15 degrees in the loop, makes world and local values
  // differ, so a setter working in the wrong space gives a visibly different result.
  parent->transform().setPosition({10, 20, 30});
  parent->transform().setLocalScale({2, 2, 2});
  SceneObject* o = Child(parent, "o");
  Transform& t = o->transform();
  // World values pass through the parent's rotation and scale and back, so they are compared
  // within 0.001 rather than exactly.
  auto near = [](Vector3 a, Vector3 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f; };
  struct Case {
    const char* name;
    void (*set)(Transform&, float);
    Vector3 (*read)(const Transform&);
    int axis;
  };
  // Each setter is paired with the getter of its own space. Scale has only local setters, so it is
  // read back through localScale.
  const Case cases[] = {
      {"setPosX", &TransformExtensions::setPosX, [](const Transform& x) { return x.position(); }, 0},
      {"setPosY", &TransformExtensions::setPosY, [](const Transform& x) { return x.position(); }, 1},
      {"setPosZ", &TransformExtensions::setPosZ, [](const Transform& x) { return x.position(); }, 2},
      {"setPosLocX", &TransformExtensions::setPosLocX, [](const Transform& x) { return x.localPosition(); }, 0},
      {"setPosLocY", &TransformExtensions::setPosLocY, [](const Transform& x) { return x.localPosition(); }, 1},
      {"setPosLocZ", &TransformExtensions::setPosLocZ, [](const Transform& x) { return x.localPosition(); }, 2},
      {"setRotX", &TransformExtensions::setRotX, [](const Transform& x) { return x.eulerAngles(); }, 0},
      {"setRotY", &TransformExtensions::setRotY, [](const Transform& x) { return x.eulerAngles(); }, 1},
      {"setRotZ", &TransformExtensions::setRotZ, [](const Transform& x) { return x.eulerAngles(); }, 2},
      {"setRotLocX", &TransformExtensions::setRotLocX, [](const Transform& x) { return x.localEulerAngles(); }, 0},
      {"setRotLocY", &TransformExtensions::setRotLocY, [](const Transform& x) { return x.localEulerAngles(); }, 1},
      {"setRotLocZ", &TransformExtensions::setRotLocZ, [](const Transform& x) { return x.localEulerAngles(); }, 2},
      {"setScaleX", &TransformExtensions::setScaleX, [](const Transform& x) { return x.localScale(); }, 0},
      {"setScaleY", &TransformExtensions::setScaleY, [](const Transform& x) { return x.localScale(); }, 1},
      {"setScaleZ", &TransformExtensions::setScaleZ, [](const Transform& x) { return x.localScale(); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the whole starting pose, because the setter from the previous case has left one
    // component at 40.
    t.setLocalPosition({1, 2, 3});
    t.setLocalEulerAngles({10, 20, 30});
    t.setLocalScale({1, 1, 1});
    parent->transform().setLocalEulerAngles({0, 0, 15});
    Vector3 before = c.read(t);
    c.set(t, 40);
    // The conditional below yields one of the three fields itself, not a copy, so the assignment
    // changes just that axis. The other two keep their earlier values and must survive the setter.
    Vector3 want = before;
    (c.axis == 0 ? want.x : c.axis == 1 ? want.y : want.z) = 40;
    EXPECT_TRUE(near(c.read(t), want)) << c.read(t).x << " " << c.read(t).y << " " << c.read(t).z;
  }
}

TEST_F(Hierarchy, ResetTransformationMixesWorldPositionWithLocalRotationAndScale) {
  SceneObject* parent = e.CreateObject("parent");
  // The parent has an offset, a turn and a scale, so resetting in world space and resetting in
  // local space give different results for each of the three parts.
  parent->transform().setPosition({5, 5, 0});
  parent->transform().setLocalEulerAngles({0, 0, 90});
  parent->transform().setLocalScale({3, 3, 3});
  SceneObject* o = Child(parent, "o");
  o->transform().setLocalPosition({1, 1, 1});
  o->transform().setLocalEulerAngles({0, 0, 45});
  o->transform().setLocalScale({2, 2, 2});
  TransformExtensions::ResetTransformation(o->transform());
  Vector3 p = o->transform().position();
  // The world position becomes zero. As the parent stands at (5, 5, 0), the child's local position
  // cannot be zero at the same time.
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, 0, 1e-4);
  // The z of a quaternion is the sine of half the angle: the 45 degrees set above give about 0.38,
  // and no turn gives 0.
  EXPECT_NEAR(o->transform().localRotation().z, 0, 1e-6);
  EXPECT_EQ(o->transform().localScale(), (Vector3{1, 1, 1}));
  EXPECT_NEAR(o->transform().lossyScale().x, 3, 1e-4) << "the parent's scale still applies";
}

TEST_F(Hierarchy, CopyComponentCopiesOnlyMarkedFieldsOfTheRunTimeType) {
  SceneObject* src = e.CreateObject("src");
  SceneObject* other = e.CreateObject("other");
  // Every field gets a value different from its default, so a copied field can be told from one
  // left alone.
  auto* original = src->AddComponent<CopyDerived>();
  original->basePublic = 1;
  original->baseMarked = 2;
  original->speed = 3;
  original->label = "four";
  original->target = other;
  original->table = {5, 6};
  original->marked = 7;
  SceneObject* dst = e.CreateObject("dst");
  // Called through the base type: the copy is still of the run-time type.
  eng::Component* copy = SceneObjectExtensions::CopyComponent(*dst, static_cast<const CopyBase&>(*original));
  // The static type at the call was CopyBase, so a successful cast shows that the type to create
  // was taken from the object itself.
  auto* c = dynamic_cast<CopyDerived*>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(&c->gameObject(), dst);
  EXPECT_EQ(c->basePublic, 0) << "public without the mark: not copied";
  EXPECT_EQ(c->speed, 0) << "public without the mark: not copied";
  EXPECT_EQ(c->baseMarked, 2) << "inherited marked field";
  EXPECT_EQ(c->label, "four");
  // Only the reference is copied: the target is neither cloned nor replaced by a matching object
  // under dst.
  EXPECT_EQ(c->target.get(), other) << "a reference still points at the original's target";
  EXPECT_EQ(c->table, (std::vector<int>{5, 6}));
  EXPECT_EQ(c->marked, 7);
  EXPECT_EQ(c->createdWith, 0) << "the creation step runs before the copy";
  EXPECT_NE(SceneObjectExtensions::CopyComponent(*dst, *original), c) << "each call adds a new component";
  EXPECT_EQ(dst->GetComponents<CopyDerived>().size(), 2u);
  // The refusal is reported as a null result, not as an exception, so callers have to check the
  // pointer.
  EXPECT_EQ(SceneObjectExtensions::CopyComponent(*dst, src->transform()), nullptr) << "a transform cannot be added";
}

// The library's own behaviours keep their designer values private: the copier must still see them.
TEST_F(Hierarchy, CopyComponentCopiesTheLibrarysPrivateDesignerFields) {
  using SorvelLibrary::Tools::Lights::LightParameter;
  using SorvelLibrary::Tools::Physics::Magnet;
  SceneObject* src = e.CreateObject("src");
  SceneObject* dst = e.CreateObject("dst");
  auto* magnet = src->AddComponent<Magnet>();
  // 0x24 sets bits 2 and 5. The value goes in through a setter and is read back through a getter,
  // because the field itself is private.
  magnet->setLayerMask(0x24);
  magnet->setEnableMagnet(true);
  // The result has the static type of the argument, so the Magnet getters can be called without a
  // cast.
  auto* magnetCopy = SceneObjectExtensions::CopyComponent(*dst, *magnet);
  ASSERT_NE(magnetCopy, nullptr);
  EXPECT_EQ(magnetCopy->layerMask(), 0x24);
  EXPECT_TRUE(magnetCopy->enableMagnet());

  auto* lamp = src->AddComponent<LightParameter>();
  // Colours and ranges are set but intensities are not, so the copy must carry over two of the
  // animated states and leave the third false.
  lamp->SetColors({eng::Color{1, 0, 0, 1}, eng::Color{0, 0, 1, 1}}, 2);
  lamp->SetRanges({1, 4}, 3);
  auto* lampCopy = SceneObjectExtensions::CopyComponent(*dst, *lamp);
  ASSERT_NE(lampCopy, nullptr);
  EXPECT_TRUE(lampCopy->colorAnimated());
  EXPECT_TRUE(lampCopy->rangeAnimated());
  EXPECT_FALSE(lampCopy->intensityAnimated());
  EXPECT_EQ(lampCopy->colorList(), lamp->colorList());
}

// ---- Invoke ----

struct Host : eng::Behaviour {
  // Has no fields or behaviour of its own; it only gives Invoke a component to run its routine on.
  CG_OBJECT(Host)
};
CG_DEFINE_TYPE(Host, eng::Behaviour, "InvokeTestHost") {}

TEST_F(Hierarchy, InvokeCallsOnceAfterScaledTimeUnlessItsOwnerGoes) {
  // A quarter is exact in binary, so eight frames add up to exactly 2 and the expected frame does
  // not hang on rounding.
  constexpr float kDt = 0.25f;
  struct Case {
    const char* name;
    float time;
    float timeScale;
    int stopAfterFrames;  // -1: never
    int stopKind;         // 0 deactivate, 1 destroy, 2 StopAllRoutines, 3 disable only
    int firesAtFrame;     // -1: never (within 20 frames)
  };
  // The frame follows from time / (0.25 * scale): 2 / 0.25 = 8, and 1 / 0.125 = 8 at half speed.
  // At scale 0 the waiting time never passes. The stops come after frame 4, when half of the two
  // seconds has gone.
  const Case cases[] = {
      {"time 2", 2, 1, -1, 0, 8},
      {"time 0 waits one frame", 0, 1, -1, 0, 1},
      {"time scale 0", 0.5f, 0, -1, 0, -1},
      {"time scale 0.5", 1, 0.5f, -1, 0, 8},
      {"deactivated", 2, 1, 4, 0, -1},
      {"destroyed", 2, 1, 4, 1, -1},
      {"routines stopped", 2, 1, 4, 2, -1},
      {"behaviour disabled only", 2, 1, 4, 3, 8},  // disabling alone does not stop routines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses its own engine instead of the fixture's, so no clock, time scale or leftover
    // routine carries over to the next.
    eng::Engine engine;
    engine.Tick(kDt);
    SceneObject* o = engine.CreateObject("host");
    auto* h = o->AddComponent<Host>();
    engine.time().timeScale = c.timeScale;
    std::vector<int> calls;
    int frame = 0;
    // Captures frame by reference, so the callback records the frame in which it runs, not the one
    // in which it was scheduled.
    BehaviourExtensions::Invoke(*h, [&] { calls.push_back(frame); }, c.time);
    EXPECT_TRUE(calls.empty()) << "never inside the call";
    // Reuses the outer variable on purpose: a new one declared in the loop would leave the
    // callback reading 0.
    for (frame = 1; frame <= 20; ++frame) {
      engine.Tick(kDt);
      // The stop comes after the tick, so frame 4 still runs in full and frame 5 is the first one
      // affected. It happens once, so the host is not touched again after being destroyed.
      if (frame == c.stopAfterFrames) {
        if (c.stopKind == 0) o->SetActive(false);
        if (c.stopKind == 1) engine.Destroy(o);
        if (c.stopKind == 2) h->StopAllRoutines();
        if (c.stopKind == 3) h->setEnabled(false);
      }
    }
    if (c.firesAtFrame < 0) {
      EXPECT_TRUE(calls.empty());
    } else {
      // Comparing the whole list checks the frame and the count together: a second call within the
      // 20 frames would add an entry and fail.
      EXPECT_EQ(calls, std::vector<int>{c.firesAtFrame});
    }
  }
}

}  // namespace
