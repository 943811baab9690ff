// Operations whose steady loop runs as a row (a toolkit curve on a transform)
// against the same operations kept in their coroutine (the same curve behind
// a capturing callable): frame by frame, the same values to the bit, in the
// same order against other routines writing the same property.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ToolkitFixture.hpp"
#include "engine/runtime/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "toolkit/Core/RoutineInstance.hpp"
#include "toolkit/Core/SorvelTools.hpp"
#include "toolkit/EasingTools/Easing.hpp"

namespace {

using namespace toolkit_test;
using SorvelLibrary::Core::RoutineInstance;
using SorvelLibrary::Core::SorvelTools;
using SorvelLibrary::Core::EasingTools::Easing;
using eng::Vector3;
using Ease = SorvelTools::EaseMethod;

// The curve as a row takes it, or behind a callable, which keeps the loop in
// the coroutine.
Ease CurveAs(bool row, float (*curve)(float)) {
  if (row) return Ease(curve);
  return Ease([curve](float x) { return curve(x); });
}

// Writes `value` into the scale every frame, as a plain routine.
eng::Routine Stamp(eng::Transform* t, float value) {
  for (;;) {
    t->setLocalScale(Vector3(value, value, value));
    co_await eng::NextFrame{};
  }
}

class OperationRows : public ToolkitTest {
 protected:
  // Bit patterns of every target's scale and position, one line per frame.
  std::vector<std::string> Record(int frames) {
    std::vector<std::string> lines;
    for (int f = 0; f < frames; ++f) {
      Frames(1);
      std::string line;
      for (eng::Transform* t : targets) {
        const Vector3 s = t->localScale(), p = t->localPosition();
        for (float v : {s.x, s.y, s.z, p.x, p.y, p.z}) {
          uint32_t bits;
          std::memcpy(&bits, &v, sizeof bits);
          line += std::to_string(bits) + ' ';
        }
      }
      line += "| " + events;
      lines.push_back(line);
    }
    return lines;
  }
  eng::Transform& Target() {
    targets.push_back(&Make().transform());
    return *targets.back();
  }

  std::vector<eng::Transform*> targets;
  std::string events;
  eng::RoutineHandle bHandle;
};

TEST_F(OperationRows, KeepTheirPlaceAgainstOtherWritersOfTheSameProperty) {
  // Each case starts writers of one scale in some order; the last started
  // writes last every frame, whether the operations run as rows or not.
  struct Case {
    const char* what;
    std::function<void(OperationRows&, eng::Transform&, bool row)> start;
  };
  const std::vector<Case> cases{
      {"operation, then routine",
       [](OperationRows&, eng::Transform& t, bool row) {
         SorvelTools::Scale(t, Vector3(4, 4, 4), 1.3f, 0, CurveAs(row, Easing::EaseOutQuad));
         RoutineInstance::Instance()->StartRoutine(Stamp(&t, -1));
       }},
      {"routine, then operation",
       [](OperationRows&, eng::Transform& t, bool row) {
         RoutineInstance::Instance()->StartRoutine(Stamp(&t, -1));
         SorvelTools::Scale(t, Vector3(4, 4, 4), 1.3f, 0, CurveAs(row, Easing::EaseOutQuad));
       }},
      {"two operations, the shorter first",
       [](OperationRows&, eng::Transform& t, bool row) {
         SorvelTools::Scale(t, Vector3(4, 4, 4), 0.6f, 0, CurveAs(row, Easing::EaseInCubic));
         SorvelTools::Scale(t, Vector3(-2, 3, 5), 1.1f, 0, CurveAs(row, Easing::EaseOutBack));
       }},
      {"two operations, the longer first",
       [](OperationRows&, eng::Transform& t, bool row) {
         SorvelTools::Scale(t, Vector3(-2, 3, 5), 1.1f, 0, CurveAs(row, Easing::EaseOutBack));
         SorvelTools::Scale(t, Vector3(4, 4, 4), 0.6f, 0, CurveAs(row, Easing::EaseInCubic));
       }},
      {"row between two coroutine operations, one delayed",
       [](OperationRows&, eng::Transform& t, bool row) {
         SorvelTools::Scale(t, Vector3(7, 7, 7), 1, 0, CurveAs(false, Easing::EaseLinear));
         SorvelTools::Scale(t, Vector3(4, 4, 4), 1, 0.3f, CurveAs(row, Easing::EaseInOutSine));
         SorvelTools::Scale(t, Vector3(9, 9, 9), 0.5f, 0, CurveAs(false, Easing::EaseLinear));
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> runs[2];
    for (bool row : {false, true}) {
      RoutineInstance::StopAll();
      targets.clear();
      c.start(*this, Target(), row);
      runs[row] = Record(8);
    }
    EXPECT_EQ(runs[true], runs[false]) << c.what;
  }
}

TEST_F(OperationRows, StopsAndStartsFromACallbackKeepTheOrder) {
  // A ends first; its callback stops B (later in the same frame's run of
  // rows), starts C on B's target (which may take B's row) and starts E on
  // D's target, after D in that frame but before it from the next frame on.
  // F's target is destroyed while it runs.
  auto scenario = [this](bool row) {
    RoutineInstance::StopAll();
    targets.clear();
    events.clear();
    eng::Transform &a = Target(), &b = Target(), &d = Target(), &f = Target();
    const auto ease = [row](float (*curve)(float)) { return CurveAs(row, curve); };
    SorvelTools::Scale(a, Vector3(2, 2, 2), 0.5f, 0, ease(Easing::EaseOutQuad), [&, this, ease] {
      events += "A ";
      RoutineInstance::StopOne(bHandle);
      SorvelTools::Scale(b, Vector3(-3, -3, -3), 1, 0, ease(Easing::EaseInQuad), [this] { events += "C "; });
      SorvelTools::Scale(d, Vector3(6, 6, 6), 0.75f, 0, ease(Easing::EaseOutCubic), [this] { events += "E "; });
    });
    bHandle = SorvelTools::Scale(b, Vector3(5, 5, 5), 2, 0, ease(Easing::EaseLinear), [this] { events += "B "; });
    SorvelTools::LocalPosition(d, Vector3(1, 2, 3), 1.5f, 0, nullptr, ease(Easing::EaseInOutQuad),
                               [this] { events += "D "; });
    SorvelTools::Scale(d, Vector3(8, 1, 8), 1.5f, 0, ease(Easing::EaseOutElastic), [this] { events += "D2 "; });
    SorvelTools::Scale(f, Vector3(3, 3, 3), 2, 0, ease(Easing::EaseLinear), [this] { events += "F "; });
    std::vector<std::string> lines = Record(3);
    engine.DestroyImmediate(&f.gameObject());
    targets.pop_back();
    for (std::string& l : Record(6)) lines.push_back(std::move(l));
    return lines;
  };
  const std::vector<std::string> coroutine = scenario(false);
  const std::vector<std::string> rows = scenario(true);
  EXPECT_EQ(rows, coroutine);
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows.back().find("| A E C D D2 "), std::string::npos) << rows.back();
}

TEST_F(OperationRows, RowOperationsDieWithTheirHostAndNeverRunAfterALoad) {
  eng::Transform& t = Target();
  SorvelTools::Scale(t, Vector3(4, 4, 4), 1, 0, Easing::EaseLinear);
  Frames(1);
  engine.DestroyImmediate(&RoutineInstance::Instance()->gameObject());
  const Vector3 held = t.localScale();
  Frames(2);
  EXPECT_EQ(t.localScale(), held);
  // The next operation gets a new host, and may reuse the freed rows.
  SorvelTools::Scale(t, Vector3(8, 8, 8), 1, 0, Easing::EaseLinear);
  Frames(1);
  EXPECT_NE(t.localScale(), held);
}

}  // namespace
