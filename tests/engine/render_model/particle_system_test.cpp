// Particle systems without drawing: emission, life, play state, seeds, scene files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/assets/SceneFile.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {

// Steps particle systems by hand and checks their counts, positions and clocks against values
// worked out from rates and step lengths. A test gets a system from Make, sets its fields and
// advances it with Run, which calls Simulate directly; the pause and time scale tests use
// Engine::Tick, because there the engine's own frame hook is under test. The particle reserve is
// static, so it is shared by the whole process and must be back at zero between tests. The scene
// tests write JSON to the temporary directory and load it from there. At 0.02 s a step, 50 steps
// make one second.
constexpr float kDt = 1.0f / 50;

// gtest builds a new fixture for each test, so each starts with its own engine, and the systems
// made in it go away with that engine.
class Particles : public ::testing::Test {
 protected:
  // A system that emits nothing until told: no rate, long lives, not playing.
  ParticleSystem* Make(bool play = false) {
    auto* o = e.CreateObject("Fx");
    auto* ps = o->AddComponent<ParticleSystem>();
    // Ticking the engine must not start the system by itself; each test decides when play begins.
    ps->playOnAwake = false;
    ps->rateOverTime = 0;
    // Longer than any run that keeps this value, so the particle count equals the number of
    // births.
    ps->startLifetime = 100;
    // Tests may still set rate and bursts after this: a burst at time 0 added before the first
    // step still fires.
    if (play) ps->Play();
    return ps;
  }
  // Calls Simulate without the frame hook, so time scale and pause, which the hook applies, do not
  // hold these steps back.
  void Run(ParticleSystem* ps, int frames, float dt = kDt) {
    for (int i = 0; i < frames; ++i) ps->Simulate(dt);
  }
  Engine e;
};

TEST_F(Particles, EmissionCountsFollowRateBurstsAndCapacity) {
  struct Case {
    const char* what;
    float rate;
    std::vector<ParticleBurst> bursts;
    int maxParticles;
    bool loop;
    float duration;
    float seconds;
    int want;
  };
  // The 2.9 s case covers the loops starting at 0, 1 and 2 s, each giving 7 + 3, so 30; a run past
  // 3 s would add a fourth burst of 7. In the capacity case 40 + 100 x 2 = 240 particles are asked
  // for and 50 live. The finished cycle emits for its one second only, 10 x 1, though it runs for
  // three.
  const Case cases[] = {
      {"rate x time", 40, {}, 1000, true, 5, 2, 80},
      {"rate across loops", 40, {}, 1000, true, 0.5f, 2, 80},
      {"burst at the start, once", 0, {{0, 7}}, 1000, false, 1, 3, 7},
      {"bursts once per loop", 0, {{0, 7}, {0.25f, 3}}, 1000, true, 1, 2.9f, 30},
      {"burst past the duration never fires", 0, {{2, 5}}, 1000, true, 1, 3, 0},
      {"capacity caps the total", 100, {{0, 40}}, 50, true, 5, 2, 50},
      {"no capacity, nothing", 100, {{0, 40}}, 0, true, 5, 1, 0},
      {"a finished cycle emits no more", 10, {}, 1000, false, 1, 3, 10},
  };
  for (const Case& c : cases) {
    ParticleSystem* ps = Make();
    ps->rateOverTime = c.rate;
    ps->bursts = c.bursts;
    ps->maxParticles = c.maxParticles;
    ps->loop = c.loop;
    ps->duration = c.duration;
    ps->Play();
    // Rounded, not truncated: 2.9 / 0.02 in floats may land just under 145, and a cast alone would
    // then lose a step.
    Run(ps, static_cast<int>(std::lround(c.seconds / kDt)));
    // The slack of one allows for a birth that float rounding moves across a step.
    EXPECT_NEAR(ps->particleCount(), c.want, 1) << c.what;
  }
}

// Thousands of large systems must share one budget, not take 4 MB each.
TEST_F(Particles, AllSystemsShareOneParticleBudgetGivenBackWhenTheyGo) {
  LogCapture log;
  ASSERT_EQ(ParticleSystem::ParticlesReserved(), 0) << "no system outlives its test";
  // The fault counter is static and may already hold counts, so only the difference from here is
  // compared.
  const int faults = RunReport::faults(RunReport::Fault::BudgetRefused);
  // As many full systems as the budget holds, plus three that must be refused. The exact sums
  // below need the budget to be a whole multiple of kMaxCapacity.
  const int n = static_cast<int>(ParticleSystem::kParticleBudget / ParticleSystem::kMaxCapacity) + 3;
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < n; ++i) {
    ParticleSystem* ps = Make(true);
    ps->maxParticles = ParticleSystem::kMaxCapacity;
    // No step has run yet, so the storage must be reserved, or refused, by the time Emit returns.
    ps->Emit(ParticleSystem::kMaxCapacity);
    systems.push_back(ps);
  }
  long long live = 0;
  for (ParticleSystem* ps : systems) live += ps->particleCount();
  EXPECT_EQ(live, ParticleSystem::kParticleBudget);
  EXPECT_EQ(ParticleSystem::ParticlesReserved(), ParticleSystem::kParticleBudget);
  EXPECT_EQ(systems.back()->particleCount(), 0);
  Run(systems.back(), 3);  // refused once, not every frame
  EXPECT_EQ(log.count(LogLevel::Error, "past the budget of"), 1) << "one line while the budget stays spent";
  EXPECT_EQ(RunReport::faults(RunReport::Fault::BudgetRefused) - faults, 3) << "each refused system counts";

  // Destroyed at once, because the next line expects the reserve to have dropped already. The
  // first pointer in systems dangles from here on, so only back() is used below.
  e.DestroyImmediate(&systems.front()->gameObject());
  EXPECT_EQ(ParticleSystem::ParticlesReserved(), ParticleSystem::kParticleBudget - ParticleSystem::kMaxCapacity);
  // This system was refused before; a new capacity and another Emit make it ask again, so a
  // refusal does not last for its whole life.
  systems.back()->maxParticles = 10;
  systems.back()->Emit(10);
  EXPECT_EQ(systems.back()->particleCount(), 10) << "a smaller capacity fits again";
}

// Address-space caps break the sanitizer build's shadow memory, and the
// browser build has no fork: the default preset only.
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
#define CG_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for the feature is nested because a preprocessor without __has_feature cannot parse the
// call, even behind a defined() in the same expression.
#define CG_SANITIZED 1
#endif
#endif
#ifndef CG_SANITIZED
// 5,000 full systems in one small scene once asked for 20 GB. Under a 1 GiB
// cap the scene loads and plays.
TEST(ParticleBudget, FiveThousandFullSystemsPlayUnderAGibibyteCap) {
  std::string scene = R"({"objects": [)";
  // Together they ask for 5,000 x 100,000 = 500 million particles, so the shared budget has to
  // refuse most of them.
  for (int i = 0; i < 5000; ++i) scene += std::string(i ? "," : "") + R"({"name": "Fx", "components": [{"type": "ParticleSystem", "maxParticles": 100000, "rateOverTime": 100000}]})";
  // The process id keeps test processes running side by side from writing the same file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("cg_particles_many_" + std::to_string(::getpid()) + ".scene.json")).string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child reads it.
  std::ofstream(path) << scene << "]}";
  // The limit applies to a whole process, and an unprivileged one cannot raise its hard limit
  // again, so a child takes it and the test runner keeps its own.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit cap{rlim_t{1} << 30, rlim_t{1} << 30};
    ::setrlimit(RLIMIT_AS, &cap);
    LogCapture quiet;
    // Built after the cap is set, so the engine's own memory counts against it too.
    Engine e;
    InstallSceneFileLoader(e);
    bool ok = static_cast<bool>(e.LoadSceneFileNow(path, 1));
    for (int i = 0; ok && i < 5; ++i) e.Tick(kDt);
    // The reserve must be exactly full: this shows that the systems really emitted up to the
    // budget and did not merely load. The result leaves as an exit status, since a gtest failure
    // recorded in the child would be lost with it.
    ok = ok && ParticleSystem::ParticlesReserved() == ParticleSystem::kParticleBudget;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Removed only after the wait, as the child reads the file while it runs.
  std::filesystem::remove(path);
  // A child killed by a signal has no exit status to read, so the way it ended is checked first.
  EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifeAndANonLoopingPlayThenEnds) {
  ParticleSystem* ps = Make();
  ps->loop = false;
  ps->duration = 0.2f;
  ps->startLifetime = {0.5f, 1.0f};
  ps->bursts = {{0, 20}};
  ps->Play();
  Run(ps, 24);  // 0.48 s: nobody has reached the shortest life
  EXPECT_EQ(ps->particleCount(), 20);
  // Emission ended at 0.2 s, but a system counts as playing while particles are alive.
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  Run(ps, 27);  // 1.02 s: everybody has
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  for (int i = 0; i < ps->particles().count; ++i) EXPECT_LT(ps->particles().age01[i], 1);
}

TEST_F(Particles, PauseKeepsStopLetsDieClearRemoves) {
  ParticleSystem* ps = Make(true);
  ps->rateOverTime = 50;
  ps->startLifetime = 0.5f;
  ps->startSpeed = 2;
  // Ten steps are 0.2 s, about ten births, all well short of the 0.5 s life.
  Run(ps, 10);
  const int n = ps->particleCount();
  ASSERT_GT(n, 0);

  ps->Pause();
  EXPECT_TRUE(ps->isPaused());
  // The default cone sends particles up +y at speed 2, so any step taken during the pause would
  // change this value.
  const float x0 = ps->particles().y[0];
  for (int i = 0; i < 100; ++i) e.Tick(kDt);  // the frame hook leaves a paused system alone
  EXPECT_EQ(ps->particleCount(), n);
  EXPECT_EQ(ps->particles().y[0], x0);
  ps->Play();  // resumes, not a new cycle
  EXPECT_FALSE(ps->isPaused());
  // Still 0.2 s; a restarted cycle would read 0.
  EXPECT_NEAR(ps->time(), 10 * kDt, 1e-4);

  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  ps->Pause();  // a stopped system's live particles freeze too
  for (int i = 0; i < 50; ++i) e.Tick(kDt);
  EXPECT_EQ(ps->particleCount(), n);
  // Simulate called directly moves even a paused system on, which the ticks above did not.
  Run(ps, 1);
  EXPECT_GT(ps->particleCount(), 0);  // the live ones go on
  // With the step before, 26 steps or 0.52 s, so even a particle born just before Stop has passed
  // its 0.5 s life.
  Run(ps, 25);
  EXPECT_EQ(ps->particleCount(), 0);  // and die; none are born

  ps->Play();
  Run(ps, 10);
  ASSERT_GT(ps->particleCount(), 0);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, TheFrameHookUsesScaledTimeAndSkipsInactiveObjects) {
  ParticleSystem* ps = Make(true);
  ps->rateOverTime = 100;
  // The scale is global, so it is set back before the checks and cannot leak into a later test.
  Time::setTimeScale(0.5f);
  for (int i = 0; i < 50; ++i) e.Tick(kDt);  // one real second, half a second of play
  Time::setTimeScale(1);
  EXPECT_NEAR(ps->particleCount(), 50, 1);
  EXPECT_NEAR(ps->time(), 0.5f, 1e-3);
  ps->gameObject().SetActive(false);
  // At full scale these ticks would add 0.2 s if the hook still ran the system.
  for (int i = 0; i < 10; ++i) e.Tick(kDt);
  EXPECT_NEAR(ps->time(), 0.5f, 1e-3);
}

TEST_F(Particles, TheSameSeedRepeatsTheSameParticles) {
  auto run = [&](int seed) {
    // Seeded before the system is made, so whatever it draws from the global generator follows
    // from the seed.
    Random::InitState(seed);
    ParticleSystem* ps = Make();
    ps->startSpeed = {1, 5};
    ps->startSize = {0.2f, 1};
    ps->startRotation = {0, 360};
    ps->shape = ParticleShape::Circle;
    ps->shapeRadius = 2;
    ps->rateOverTime = 60;
    ps->Play();
    Run(ps, 30);
    std::vector<float> out;
    auto v = ps->particles();
    // Copied out so that three runs can be compared by value, exactly and not within a tolerance.
    for (int i = 0; i < v.count; ++i) out.insert(out.end(), {v.x[i], v.y[i], v.size[i], v.rotation[i]});
    return out;
  };
  // Declarators are evaluated left to right, each one complete before the next, so the runs do not
  // mix their draws from the shared generator.
  const auto a = run(7), b = run(7), c = run(8);
  // Two empty runs would compare equal and prove nothing.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(Particles, ShapesAndSpacesPlaceAndAimParticles) {
  // A cone of half angle 10 about +y: every particle heads up within it.
  ParticleSystem* cone = Make(true);
  cone->shapeAngle = 10;
  cone->startSpeed = 1;
  cone->bursts = {{0, 200}};
  Run(cone, 2);  // born, then moved one step
  for (int i = 0; i < cone->particleCount(); ++i) {
    float x = cone->particles().x[i], y = cone->particles().y[i];
    EXPECT_GT(y, 0);
    // With x first, atan2 gives the angle from +y instead of +x: straight up is 0, and the limit
    // is 10 degrees or about 0.1745 radians.
    EXPECT_LE(std::fabs(std::atan2(x, y)), 10 * 3.14159f / 180 + 1e-4f);
  }
  // A circle spawns inside its radius.
  ParticleSystem* circle = Make(true);
  circle->shape = ParticleShape::Circle;
  circle->shapeRadius = 3;
  // Without speed, the position after a step is still the place of birth.
  circle->startSpeed = 0;
  circle->bursts = {{0, 200}};
  Run(circle, 1);
  for (int i = 0; i < circle->particleCount(); ++i)
    EXPECT_LE(std::hypot(circle->particles().x[i], circle->particles().y[i]), 3 + 1e-4f);

  // Local particles follow their transform; world ones stay where they were born.
  ParticleSystem* local = Make(true);
  ParticleSystem* world = Make(true);
  world->simulationSpace = ParticleSpace::World;
  // Each particle is born with the transform at x = 5, which then moves to -5 without another
  // step; bounds reports world positions for both spaces.
  for (ParticleSystem* ps : {local, world}) {
    ps->startSpeed = 0;
    ps->transform().setPosition({5, 0, 0});
    ps->bursts = {{0, 1}};
    Run(ps, 1);
    ps->transform().setPosition({-5, 0, 0});
  }
  EXPECT_NEAR(local->bounds().center.x, -5, 1e-4);
  EXPECT_NEAR(world->bounds().center.x, 5, 1e-4);

  // Gravity pulls in the simulation space.
  ParticleSystem* falling = Make(true);
  falling->startSpeed = 0;
  falling->gravity = {0, -10};
  falling->bursts = {{0, 1}};
  Run(falling, 50);  // one second: y = -g t^2 / 2 (to the step)
  // Stepping is not exact: 50 steps of 0.02 s fall 10 x 0.0004 x 1275 = 5.1 if velocity is updated
  // before position, and 4.9 the other way round.
  EXPECT_NEAR(falling->particles().y[0], -5, 0.15);
}

TEST_F(Particles, ColourAndSizeFollowTheLifetimeCurves) {
  ParticleSystem* ps = Make();
  ps->startColor = {1, 0.5f, 1, 1};
  ps->colorOverLifetime = Gradient({{Color::white(), 0}, {Color::red(), 1}}, {{1, 0}, {0, 1}});
  ps->sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0.5f);
  // A step of zero length lets no time pass, but it comes after each change of the curves and
  // before they are read.
  ps->Simulate(0);
  EXPECT_EQ(ps->colorAt(0), (Color{1, 0.5f, 1, 1}));
  // The start colour multiplies the gradient: red's green of 0 x 0.5 stays 0, and the alpha has
  // faded to 0.
  EXPECT_EQ(ps->colorAt(1), (Color{1, 0, 0, 0}));
  EXPECT_NEAR(ps->sizeAt(1), 0.5f, 1e-4);
  ps->sizeOverLifetime = AnimationCurve();
  ps->Simulate(0);
  EXPECT_EQ(ps->sizeAt(0.7f), 1);  // no keys: the size stays
}

// ---- scene files ---------------------------------------------------------------------------------

std::string WriteScene(const std::string& components) {
  // One name per process: each call overwrites the last scene, so a scene must be loaded before
  // the next is written.
  auto p = std::filesystem::temp_directory_path() / ("cg_particles_" + std::to_string(::getpid()) + ".scene.json");
  std::ofstream(p) << R"({"objects": [{"name": "A"}, {"name": "Fx", "components": [)" << components << "]}]}";
  return p.string();
}

TEST_F(Particles, SceneFilesReadEveryFieldAndNameTheBadOne) {
  InstallSceneFileLoader(e);
  ASSERT_TRUE(e.LoadSceneFileNow(WriteScene(R"({"type": "ParticleSystem", "maxParticles": 64, "rateOverTime": 3,
      "bursts": [{"time": 0.5, "count": 4}], "startLifetime": [1, 2], "startSpeed": 3, "startSize": [0.1, 0.2],
      "startColor": [1, 0, 0, 1], "gravity": [0, -9.8], "shape": 1, "shapeRadius": 2, "shapeAngle": 30,
      "simulationSpace": 1, "sortingLayerName": "Default", "sortingOrder": 4, "randomSeed": 9,
      "sizeOverLifetime": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
      "colorOverLifetime": {"colorKeys": [{"color": [1, 1, 1, 1], "time": 0}], "alphaKeys": [{"alpha": 0, "time": 1}]}})"),
                                 1));
  auto* ps = e.Find("Fx")->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->maxParticles, 64);
  EXPECT_EQ(ps->bursts.size(), 1u);
  EXPECT_EQ(ps->bursts[0].count, 4);
  EXPECT_EQ(ps->startLifetime, (ParticleRange{1, 2}));
  // A single number in the file is read as a range, just as ParticleRange{3} is built from one
  // value.
  EXPECT_EQ(ps->startSpeed, ParticleRange{3});
  EXPECT_EQ(ps->shape, ParticleShape::Circle);
  EXPECT_EQ(ps->simulationSpace, ParticleSpace::World);
  EXPECT_EQ(ps->sortingOrder, 4);
  EXPECT_EQ(ps->sizeOverLifetime.length(), 2);
  EXPECT_TRUE(ps->isPlaying());  // plays on awake by default

  struct Bad {
    const char* field;
    const char* where;
  };
  const Bad bad[] = {
      {R"("maxParticles": -1)", "components[0].maxParticles: must be between"},
      {R"("maxParticles": 5000000)", "components[0].maxParticles: must be between"},
      {R"("rateOverTime": -2)", "components[0].rateOverTime: must be between"},
      {R"("startSpeed": [3, 1])", "components[0].startSpeed: min is greater than max"},
      {R"("startSize": "big")", "components[0].startSize: expected a number or [min, max]"},
      {R"("bursts": [{"time": 0, "count": 2}, {"time": 1, "count": -3}])", "components[0].bursts[1].count: must be between"},
      {R"("shapeAngle": 200)", "components[0].shapeAngle: must be between"},
  };
  for (const Bad& b : bad) {
    // A new capture for each case, so that the one line expected below belongs to this case alone.
    LogCapture log;
    EXPECT_FALSE(e.LoadSceneFileNow(WriteScene(std::string(R"({"type": "ParticleSystem", )") + b.field + "}"), 1));
    // Stops here on a mismatch, because the next line reads the first entry.
    ASSERT_EQ(log.lines().size(), 1u) << b.field;
    EXPECT_NE(log.lines()[0].text.find(b.where), std::string::npos) << log.lines()[0].text;
  }
}

}  // namespace
