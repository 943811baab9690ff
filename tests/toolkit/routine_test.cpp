// The routine host and the standard eased routine, frame by frame.
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ToolkitFixture.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/runtime/Time.hpp"
#include "toolkit/Actions/Interpolation.hpp"
#include "toolkit/Actions/Scale.hpp"
#include "toolkit/Core/RoutineInstance.hpp"
#include "toolkit/Core/SorvelTools.hpp"
#include "toolkit/EasingTools/Easing.hpp"

namespace {

using namespace toolkit_test;
using SorvelLibrary::Core::RoutineInstance;
using SorvelLibrary::Core::SorvelTools;
using SorvelLibrary::Core::EasingTools::Easing;
using eng::Vector3;

// Checks when an eased operation steps, clamps, completes and stops, and how the hidden host that
// runs these operations is created, shared and replaced. An operation without a delay takes its
// first step inside the starting call, then one step per frame, and completes in the frame after
// its progress reaches 1. Frames last 0.25 s unless a test says otherwise, so a one-second
// operation shows progress 0.25 on return and calls its callback four frames later. The second
// half uses a bare fixture and works on the host and its handles directly.
class StandardRoutine : public ToolkitTest {
 protected:
  // A Scale from 0 to (4, 4, 4) over 1 s: 1 per frame with EaseLinear.
  eng::RoutineHandle StartScale(float delay = 0, SorvelTools::EaseMethod ease = nullptr, float duration = 1) {
    // The operation is given only its end value and starts from the current scale, so each start
    // needs this reset.
    target.setLocalScale(Vector3::zero());
    return SorvelTools::Scale(target, Vector3(4, 4, 4), duration, delay, std::move(ease), [this] {
      ++completions;
      scaleAtCompletion = target.localScale().x;
    });
  }
  float x() const { return target.localScale().x; }

  // The base class, and with it the engine, is fully built before this initialiser runs, so Make
  // can be used here.
  eng::Transform& target = Make().transform();
  int completions = 0;
  float scaleAtCompletion = -1;
};

TEST_F(StandardRoutine, NoDelayTakesItsFirstStepInsideTheCall) {
  // NaN is not greater than zero, so it counts as no delay, like zero and negative values.
  for (float delay : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    StartScale(delay);
    EXPECT_EQ(x(), 1) << "delay " << delay;
  }
}

TEST_F(StandardRoutine, StepsOncePerFrameAndCompletesOneFrameAfterPassingTheEnd) {
  StartScale();
  std::vector<float> seen;
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    seen.push_back(x());
  }
  // The call itself wrote 1; these frames bring progress to 0.5, 0.75 and 1.
  EXPECT_EQ(seen, (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(completions, 0) << "the step that reaches progress 1 is not the final one";
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(scaleAtCompletion, 4) << "the exact end is written before the callback";
  Frames(5);
  EXPECT_EQ(completions, 1);
}

TEST_F(StandardRoutine, PositiveDelayWaitsScaledTimeThenStepsInTheFrameItEnds) {
  StartScale(0.5f);
  EXPECT_EQ(x(), 0);
  Frames(1);
  EXPECT_EQ(x(), 0);
  Frames(1);  // the wait ends: the first step uses this frame's time
  EXPECT_EQ(x(), 1);
}

TEST_F(StandardRoutine, ZeroDurationReachesTheEndAtOnceAndCompletesNextFrame) {
  StartScale(0, nullptr, 0);
  EXPECT_EQ(x(), 4);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(completions, 1);
}

TEST_F(StandardRoutine, ZeroTimeScaleHoldsProgressAndDelay) {
  eng::Time::setTimeScale(0);
  StartScale(0.25f);
  Frames(4);
  EXPECT_EQ(x(), 0);
  eng::Time::setTimeScale(1);
  Frames(1);
  EXPECT_EQ(x(), 1);

  // Now the pause falls in the middle of the easing instead of in the delay.
  eng::Time::setTimeScale(0);
  Frames(4);
  EXPECT_EQ(x(), 1);
  eng::Time::setTimeScale(1);
  // Progress resumes from 0.25: three frames reach 1 and the fourth completes.
  Frames(4);
  EXPECT_EQ(completions, 1);
}

TEST_F(StandardRoutine, LongFrameWritesTheEasedValuePastTheEndThenTheExactEnd) {
  struct Case {
    SorvelTools::EaseMethod ease;
    float passing;  // value written in the step that passes 1
  };
  // At progress 1.1 EaseInElastic gives -1, clamped to the start value.
  for (const Case& c : {Case{nullptr, 4}, Case{Easing::EaseInElastic, 0}, Case{Easing::EaseInCirc, 1}}) {
    completions = 0;
    StartScale(0, c.ease);
    // A marker: EaseInCirc has no value above 1, so nothing is written then.
    target.setLocalScale(Vector3(1, 1, 1));
    // The starting call already made 0.25, and 0.85 more gives 1.1. Linear would write 4.4 and is
    // clamped to 4.
    Frames(1, 0.85f);  // progress 1.1
    EXPECT_EQ(x(), c.passing);
    EXPECT_FALSE(std::isnan(x()));
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(x(), 4);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(StandardRoutine, OvershootingEasesAreCutFlatAtTheEnd) {
  // Over 2 s each step adds 0.125, the first of them inside the call.
  StartScale(0, Easing::EaseOutBack, 2);
  std::vector<float> seen;
  for (int i = 0; i < 8; ++i) {
    Frames(1);
    seen.push_back(x());
  }
  for (float v : seen) EXPECT_LE(v, 4);
  // Progress is 0.875 here, where the curve gives about 1.021; unclamped, the scale would be about
  // 4.085.
  EXPECT_EQ(seen[5], 4) << "EaseOutBack passes 1 before the end: the scale holds its end value early";
}

TEST_F(StandardRoutine, StoppedRoutineKeepsItsLastValueAndNeverCompletes) {
  eng::RoutineHandle h = StartScale();
  Frames(1);
  RoutineInstance::StopOne(h);
  Frames(6);
  EXPECT_EQ(x(), 2);
  EXPECT_EQ(completions, 0);

  // Two operations at once, so StopAll has to end more than the latest one.
  StartScale();
  StartScale();
  RoutineInstance::StopAll();
  Frames(6);
  EXPECT_EQ(completions, 0);
}

TEST_F(StandardRoutine, NullEaseIsLinearAndCapturingEasesAreCalled) {
  StartScale(0, nullptr);
  EXPECT_EQ(x(), 1);
  const float scale = 0.5f;
  StartScale(0, [scale](float p) { return p * scale; });
  EXPECT_EQ(x(), 0.5f);
  // The linear operation started first is still running and writes 2 in this frame; the later one
  // then writes 0.5 * 0.5 * 4 = 1, so the last started wins.
  Frames(1);
  EXPECT_EQ(x(), 1);
}

TEST_F(StandardRoutine, NegativeDurationEndsInsteadOfRunningForEver) {
  StartScale(0, nullptr, -1);
  Frames(1);
  EXPECT_EQ(x(), 4);
  EXPECT_EQ(completions, 1);
}

TEST_F(StandardRoutine, DestroyedTargetEndsTheOperationQuietly) {
  StartScale();
  // The reference is dead from here on, so the checks below use the counter, the log and the live
  // routine count instead of x().
  engine.DestroyImmediate(&target.gameObject());
  Frames(6);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
  EXPECT_EQ(engine.routines().liveCount(), 0u);
}

class RoutineHost : public ToolkitTest {};

TEST_F(RoutineHost, IsCreatedOnceHiddenAndRunsEveryOperation) {
  RoutineInstance* host = RoutineInstance::Instance();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(RoutineInstance::Instance(), host);
  EXPECT_EQ(host->gameObject().name(), "Coroutine Manager");
  EXPECT_EQ(host->gameObject().hideFlags(), eng::HideFlags::HideInHierarchy | eng::HideFlags::DontSave);
  EXPECT_EQ(engine.FindObjectsOfType<RoutineInstance>().size(), 1u);

  SorvelTools::Scale(Make().transform(), Vector3(2, 2, 2), 1);
  EXPECT_EQ(engine.FindObjectsOfType<RoutineInstance>().size(), 1u);
}

TEST_F(RoutineHost, StopAllWithoutHostCreatesOneAndStopsNothing) {
  ASSERT_TRUE(engine.FindObjectsOfType<RoutineInstance>().empty());
  RoutineInstance::StopAll();
  EXPECT_EQ(engine.FindObjectsOfType<RoutineInstance>().size(), 1u);
}

TEST_F(RoutineHost, SceneLoadEndsRunningOperationsAndTheNextUseMakesANewHost) {
  const std::string path = ::testing::TempDir() + "toolkit_empty.scene.json";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // scene is loaded.
  std::ofstream(path) << R"({"name": "Next", "objects": []})";
  engine.buildList() = {path};
  eng::InstallSceneFileLoader(engine);

  eng::SceneObject& kept = Make("Kept");
  // The target has to survive the load; otherwise its own destruction would end the operation and
  // the test would prove nothing about the host.
  engine.DontDestroyOnLoad(kept);
  int completions = 0;
  SorvelTools::Scale(kept.transform(), Vector3(2, 2, 2), 1, 0, nullptr, [&] { ++completions; });
  eng::Ref<RoutineInstance> oldHost = RoutineInstance::Instance();
  // Read after the first step inside the call, so it is already past the starting scale.
  const Vector3 before = kept.transform().localScale();

  engine.LoadScene(0);
  Frames(1);  // the load happens at the end of this frame
  EXPECT_FALSE(oldHost);
  const Vector3 atLoad = kept.transform().localScale();
  Frames(6);
  EXPECT_EQ(kept.transform().localScale(), atLoad) << "no step after the load";
  // The frame that performs the load still ran its step first.
  EXPECT_NE(atLoad, before);
  EXPECT_EQ(completions, 0);

  RoutineInstance* fresh = RoutineInstance::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, oldHost.get());
  EXPECT_EQ(engine.FindObjectsOfType<RoutineInstance>().size(), 1u);
}

TEST_F(RoutineHost, OperationsEndingAndStoppedInAnyOrderLeaveTheRightOnesRunning) {
  // Ends and stops swap entries of the host's routine list; every handle
  // must still stop its own routine afterwards.
  std::vector<int> calls(6, 0);
  std::vector<eng::RoutineHandle> handles;
  for (int i = 0; i < 6; ++i) {
    const float duration = (i % 2 == 0) ? 0.25f : 100.0f;  // evens finish after two frames
    // The index is captured by value because the loop variable is gone when later steps run; the
    // counters are shared by reference.
    handles.push_back(SorvelTools::Interp([&calls, i](float) { ++calls[static_cast<size_t>(i)]; }, 0, 1, duration));
  }
  Frames(2);
  for (int i : {0, 2, 4}) EXPECT_FALSE(engine.routines().IsRunning(handles[static_cast<size_t>(i)]));
  RoutineInstance::StopOne(handles[3]);
  // A handle whose routine has ended must not stop whichever routine now occupies its old place.
  RoutineInstance::StopOne(handles[0]);  // already over: harmless
  EXPECT_TRUE(engine.routines().IsRunning(handles[1]));
  EXPECT_TRUE(engine.routines().IsRunning(handles[5]));
  RoutineInstance::StopOne(handles[5]);
  EXPECT_TRUE(engine.routines().IsRunning(handles[1]));
  // A snapshot, so the single frame below must add exactly one call for the surviving routine and
  // none for the stopped ones.
  const std::vector<int> before = calls;
  Frames(1);
  EXPECT_EQ(calls[1], before[1] + 1);
  EXPECT_EQ(calls[3], before[3]);
  EXPECT_EQ(calls[5], before[5]);
  RoutineInstance::StopAll();
  EXPECT_EQ(engine.routines().liveCount(), 0u);
}

TEST_F(RoutineHost, FailingOperationEndsAloneAndIsLogged) {
  int calls = 0;
  // This throws in its first step, inside the call; the error is logged and does not reach the
  // caller, so the next line still runs.
  SorvelTools::Interp([](float) { throw std::runtime_error("boom"); }, 0, 1, 1);
  SorvelTools::Interp([&](float) { ++calls; }, 0, 1, 1);
  Frames(2);
  EXPECT_EQ(log.count(eng::LogLevel::Error, "boom"), 1);
  // One step inside the call and one in each of the two frames.
  EXPECT_EQ(calls, 3);
}

TEST_F(RoutineHost, RoutineOwnsItsOperationUntilItEndsOrStops) {
  // The use count shows how many copies of the callback are still alive.
  auto token = std::make_shared<int>(0);
  eng::Routine routine;
  {
    SorvelLibrary::Core::Actions::Interpolation op(0, 1, 1, 0, [token](float v) { *token = static_cast<int>(v * 4); },
                                                   nullptr, nullptr);
    const SorvelLibrary::Core::ISorvelOperation& asInterface = op;
    routine = asInterface.Execute();
  }
  // One owner is the local token, the other the callback held by the routine, since the operation
  // itself went out of scope above.
  EXPECT_EQ(token.use_count(), 2) << "the routine holds its own copy";
  eng::RoutineHandle h = RoutineInstance::Instance()->StartRoutine(std::move(routine));
  // Starting took the first step: progress 0.25 times 4.
  EXPECT_EQ(*token, 1);
  RoutineInstance::StopOne(h);
  EXPECT_EQ(token.use_count(), 1) << "a stopped routine releases its operation";

  SorvelTools::Interp([token](float) {}, 0, 1, 0.5f);
  // The call reaches progress 0.5, the first frame 1, and the second completes; the third is
  // spare.
  Frames(3);
  EXPECT_EQ(token.use_count(), 1) << "a finished one too";
}

}  // namespace
