/*
 * Simulates particles on the CPU in parallel arrays and exposes them as a view for drawing.
 * Simulate settles the capacity, rebuilds the lookup tables, ages and moves the living while
 * closing the gaps left by the dead, and then emits. Capacity comes out of a budget shared by all
 * systems through one counter, so a system's share can depend on the others. Play starts the cycle
 * and seeds the generator, while Stop ends emission but lets living particles run out. Two codecs
 * store ranges and bursts as JSON.
 */
#include "engine/render/ParticleSystem.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "engine/math/MathUtil.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/BoundsUtil.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/runtime/AnimationCurveCodec.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

// Stored as a number (a constant) or [min, max].
template <>
struct Codec<ParticleRange> {
  static void write(const ParticleRange& r, Json& out, WriteContext&) {
    // Equal ends collapse to one number, so a range read as [2, 2] is written back as 2.
    out = r.min == r.max ? Json(r.min) : Json::array({r.min, r.max});
  }
  static void read(ParticleRange& r, const Json& in, ReadContext& ctx) {
    ParticleRange v;
    if (in.is_number()) {
      v = ParticleRange(in.get<float>());
    } else if (in.is_array() && in.size() == 2 && in[0].is_number() && in[1].is_number()) {
      v = ParticleRange(in[0].get<float>(), in[1].get<float>());
    } else {
      ctx.fail("expected a number or [min, max]");
    }
    if (!std::isfinite(v.min) || !std::isfinite(v.max)) ctx.fail("expected finite numbers");
    if (v.min > v.max) ctx.fail("min is greater than max");
    r = v;
  }
  static void copy(const ParticleRange& s, ParticleRange& d, CloneContext&) { d = s; }
  static std::string typeName() { return "number or [min, max]"; }
};

template <>
struct Codec<ParticleBurst> {
  static void write(const ParticleBurst& b, Json& out, WriteContext& ctx) {
    out = Json::object();
    Codec<float>::write(b.time, out["time"], ctx);
    Codec<int>::write(b.count, out["count"], ctx);
  }
  static void read(ParticleBurst& b, const Json& in, ReadContext& ctx) {
    if (!in.is_object()) ctx.fail("expected an object {\"time\": t, \"count\": n}");
    // Fields absent from the object keep the defaults of a fresh burst, not the values b had
    // before.
    ParticleBurst v;
    for (auto it = in.begin(); it != in.end(); ++it) {
      PathScope p(ctx, it.key());
      if (it.key() == "time") {
        Codec<float>::read(v.time, *it, ctx);
        // The negated comparison also catches NaN, which fails every ordering test.
        if (!(v.time >= 0) || !std::isfinite(v.time)) ctx.fail("must be a finite number, 0 or more");
      } else if (it.key() == "count") {
        Codec<int>::read(v.count, *it, ctx);
        if (v.count < 0 || v.count > ParticleSystem::kMaxCapacity)
          ctx.fail("must be between 0 and " + std::to_string(ParticleSystem::kMaxCapacity));
      } else {
        ctx.fail("not a field of a burst");
      }
    }
    b = v;
  }
  static void copy(const ParticleBurst& s, ParticleBurst& d, CloneContext&) { d = s; }
  static std::string typeName() { return "burst {time, count}"; }
};

namespace {

// Below this a looping cycle would spin the emission loop for nothing.
constexpr float kMinDuration = 0.01f;

}  // namespace

CG_DEFINE_TYPE(ParticleSystem, Renderer, "ParticleSystem") {
  b.field("playOnAwake", &ParticleSystem::playOnAwake);
  b.field("loop", &ParticleSystem::loop);
  b.field("duration", &ParticleSystem::duration);
  b.bounded("maxParticles", &ParticleSystem::maxParticles, 0, ParticleSystem::kMaxCapacity);
  b.bounded("rateOverTime", &ParticleSystem::rateOverTime, 0, 1e6);
  b.field("bursts", &ParticleSystem::bursts);
  b.field("startLifetime", &ParticleSystem::startLifetime);
  b.field("startSpeed", &ParticleSystem::startSpeed);
  b.field("startSize", &ParticleSystem::startSize);
  b.field("startRotation", &ParticleSystem::startRotation);
  b.field("rotationSpeed", &ParticleSystem::rotationSpeed);
  b.field("startColor", &ParticleSystem::startColor);
  b.field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  b.field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  b.field("gravity", &ParticleSystem::gravity);
  b.field("shape", &ParticleSystem::shape);
  b.bounded("shapeRadius", &ParticleSystem::shapeRadius, 0, 1e6);
  b.bounded("shapeAngle", &ParticleSystem::shapeAngle, 0, 180);
  b.field("simulationSpace", &ParticleSystem::simulationSpace);
  b.field("randomSeed", &ParticleSystem::randomSeed);
  b.field("sprite", &ParticleSystem::sprite);
}

// ---------------------------------------------------------------- play state
void ParticleSystem::Play() {
  // Play on a system already playing only lifts a pause: the clock, the carry and the random
  // sequence go on. Starting afresh does not clear particles still alive from an earlier play.
  const bool was = playing_;
  paused_ = false;
  if (was) return;
  playing_ = emitting_ = played_ = true;
  time_ = 0;
  emitCarry_ = 0;
  // A non-zero seed repeats the same random sequence on each play. Zero means a new seed is drawn
  // each time.
  rng_.seed(randomSeed != 0 ? static_cast<uint32_t>(randomSeed)
                            : static_cast<uint32_t>(Random::Range(1, INT_MAX)));
}

// paused_ is cleared too, so OnFrame keeps simulating and the remaining particles age out.
void ParticleSystem::Stop() { playing_ = paused_ = emitting_ = false; }

void ParticleSystem::OnEnabled() {
  Renderer::OnEnabled();
  // Once the system has played, enabling it again does not restart it.
  if (playOnAwake && !played_) Play();
}

void ParticleSystem::OnFrame() {
  if (!paused_) Simulate(Time::deltaTime());
}

// ---------------------------------------------------------------- simulation
namespace {
long long particlesReserved = 0;  // main thread only
// One error while the budget stays spent: thousands of systems past it are
// one line (each still counts as a refusal of the run).
bool budgetSpentReported = false;
}  // namespace

long long ParticleSystem::ParticlesReserved() { return particlesReserved; }

ParticleSystem::~ParticleSystem() {
  particlesReserved -= capacity_;
  // Giving back a share makes room in the budget, so the next refusal is logged again.
  if (capacity_ > 0) budgetSpentReported = false;
}

void ParticleSystem::reserve(int capacity) {
  // Keeps the request, not the grant. Callers compare against it, so a system given less than it
  // asked for does not reserve again on every frame.
  wanted_ = capacity;
  // The old share goes back first so that it counts as free: growing from 1000 to 1500 needs only
  // 500 more.
  particlesReserved -= capacity_;
  if (capacity_ > 0) budgetSpentReported = false;
  const int granted = static_cast<int>(std::min<long long>(capacity, kParticleBudget - particlesReserved));
  // refusedWanted_ stops the same refused size from being counted twice in a row for one system.
  if (granted < capacity && refusedWanted_ != capacity) {
    refusedWanted_ = capacity;
    if (!budgetSpentReported)
      Log::Error("ParticleSystem on '" + gameObject().name() + "': maxParticles " + std::to_string(capacity) +
                 " would take the scene's particles past the budget of " + std::to_string(kParticleBudget) +
                 "; it gets " + std::to_string(granted) + " (and later systems past it get what is left, unreported)");
    budgetSpentReported = true;
    RunReport::Note(RunReport::Fault::BudgetRefused);
  }
  particlesReserved += granted;
  for (auto* a : {&x_, &y_, &vx_, &vy_, &age_, &life_, &size_, &rot_, &spin_, &age01_}) {
    a->resize(static_cast<size_t>(granted));
    a->shrink_to_fit();  // a lowered capacity gives its memory back with its share
  }
  capacity_ = granted;
  // The arrays are in emission order, so lowering the capacity drops the newest particles.
  count_ = std::min(count_, capacity_);
}

// Runs on every Simulate, so edits to the start colour or either curve show at the next step, on
// living particles too. An empty size curve means a constant 1.
void ParticleSystem::rebuildTables() {
  const bool sized = sizeOverLifetime.length() > 0;
  for (int i = 0; i < kTable; ++i) {
    // Dividing by kTable - 1 puts both ends of the lifetime, 0 and 1, in the table.
    float t = static_cast<float>(i) / (kTable - 1);
    Color g = colorOverLifetime.Evaluate(t);
    colorTable_[i] = {startColor.r * g.r, startColor.g * g.g, startColor.b * g.b, startColor.a * g.a};
    sizeTable_[i] = sized ? sizeOverLifetime.Evaluate(t) : 1;
  }
  tablesBuilt_ = true;
}

static int TableIndex(float age01, int n) {
  // Adding 0.5 before truncating picks the nearest entry: with n = 5, an age of 0.6 gives 2.9 and
  // so entry 2. The clamp keeps ages outside 0 to 1 inside the table.
  return std::clamp(static_cast<int>(age01 * static_cast<float>(n - 1) + 0.5f), 0, n - 1);
}

Color ParticleSystem::colorAt(float age01) const {
  // Covers a read before the first Simulate, when the tables are not filled yet.
  if (!tablesBuilt_) const_cast<ParticleSystem*>(this)->rebuildTables();
  return colorTable_[TableIndex(age01, kTable)];
}

float ParticleSystem::sizeAt(float age01) const {
  if (!tablesBuilt_) const_cast<ParticleSystem*>(this)->rebuildTables();
  return sizeTable_[TableIndex(age01, kTable)];
}

// Works without Play. The capacity must be settled first, because before the first Simulate the
// arrays have no room; whatever does not fit is dropped.
void ParticleSystem::Emit(int n) {
  const int cap = std::clamp(maxParticles, 0, kMaxCapacity);
  if (cap != wanted_) reserve(cap);
  spawn(n);
}

void ParticleSystem::spawn(int n) {
  n = std::min(n, capacity_ - count_);
  if (n <= 0) return;
  const bool world = simulationSpace == ParticleSpace::World;
  // World-space particles are transformed once, at birth, so moving the object later leaves them
  // behind. Local ones are stored as they are and follow the object through particleToWorld().
  const Matrix4x4 m = world ? transform().localToWorldMatrix() : Matrix4x4::identity();
  const float half = shapeAngle * math::Deg2Rad;
  for (int k = 0; k < n; ++k) {
    const float life = rng_.range(startLifetime);
    const float a = rng_.value(), b = rng_.value();
    float px = 0, py = 0, angle;
    switch (shape) {
      case ParticleShape::Circle: {
        angle = a * 2 * math::PI;
        // The square root spreads points evenly over the disc: b = 0.25 lands at half the radius,
        // which encloses a quarter of the area.
        const float r = shapeRadius * std::sqrt(b);
        px = std::cos(angle) * r, py = std::sin(angle) * r;
        break;
      }
      case ParticleShape::Cone:
        // Centred on +y with shapeAngle to each side, so 25 degrees spans 65 to 115. The position
        // along the base is drawn separately from the direction.
        angle = math::PI / 2 + (a * 2 - 1) * half;
        px = (b * 2 - 1) * shapeRadius;
        break;
      default:
        angle = a * 2 * math::PI;
        break;
    }
    float dx = std::cos(angle), dy = std::sin(angle);
    // All draws are made before the lifetime test below, so a skipped particle uses up its part of
    // the seeded sequence like any other.
    const float speed = rng_.range(startSpeed), size = rng_.range(startSize);
    const float rot = rng_.range(startRotation) * math::Deg2Rad, spin = rng_.range(rotationSpeed) * math::Deg2Rad;
    if (life <= 0) continue;  // would die before it is ever seen
    if (world) {
      Vector3 p = m.MultiplyPoint({px, py, 0}), d = m.MultiplyVector({dx, dy, 0});
      px = p.x, py = p.y;
      // The transform's rotation turns the direction; its scale must not change the speed.
      const float len = std::sqrt(d.x * d.x + d.y * d.y);
      if (len > 0) dx = d.x / len, dy = d.y / len;
    }
    const auto i = static_cast<size_t>(count_++);
    x_[i] = px, y_[i] = py;
    vx_[i] = dx * speed, vy_[i] = dy * speed;
    age_[i] = 0, age01_[i] = 0, life_[i] = life;
    size_[i] = size, rot_[i] = rot, spin_[i] = spin;
  }
}

// Emission over [time_, time_ + dt) of the cycle, wrapping a looping cycle;
// each burst fires when its time falls inside a step, so once per cycle.
void ParticleSystem::emitOver(float dt) {
  const float d = duration >= kMinDuration ? duration : kMinDuration;  // NaN too
  while (emitting_ && dt > 0) {
    // With duration 1, time_ 0.9 and dt 0.25, a looping cycle runs [0.9, 1) and then [0, 0.15). At
    // a rate of 10 that makes 2.5 particles: two spawn and half of one is carried over.
    const bool ends = dt >= d - time_;
    const float t0 = time_, t1 = ends ? d : time_ + dt;
    const float step = t1 - t0;
    // The fraction is kept between steps, or low rates would never emit: 30 per second at 60 steps
    // per second adds 0.5 each time, one particle every second step.
    emitCarry_ += rateOverTime * step;
    auto n = static_cast<int64_t>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    // The interval is half open, so a burst on a boundary belongs to the step that starts there
    // and cannot fire twice. A burst timed at or after the cycle's length is never reached.
    for (const ParticleBurst& b : bursts)
      if (b.time >= t0 && b.time < t1) n += b.count;
    // Limited while still 64 bits wide, since many large bursts could add up to more than an int
    // holds.
    spawn(static_cast<int>(std::min<int64_t>(n, kMaxCapacity)));
    dt = ends ? dt - step : 0;  // rounding must not leave a sliver that never gets used up
    time_ = t1;
    if (ends) {
      if (loop) {
        time_ = 0;
      } else {
        emitting_ = false;
      }
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  const int cap = std::clamp(maxParticles, 0, kMaxCapacity);
  if (cap != wanted_) reserve(cap);
  rebuildTables();
  // Zero, negative and NaN steps stop here, after capacity and tables are up to date, so
  // Simulate(0) refreshes both without moving anything.
  if (!(dt > 0)) return;
  // Age, drop the dead (keeping the others in emission order), move.
  const float gx = gravity.x * dt, gy = gravity.y * dt;
  int live = 0;
  for (int i = 0; i < count_; ++i) {
    const auto s = static_cast<size_t>(i);
    const float age = age_[s] + dt;
    if (age >= life_[s]) continue;
    // live never runs ahead of i, so packing in place cannot overwrite a particle not yet read.
    const auto o = static_cast<size_t>(live++);
    // Velocity is updated before position, so this step's gravity already affects the move.
    const float vx = vx_[s] + gx, vy = vy_[s] + gy;
    x_[o] = x_[s] + vx * dt, y_[o] = y_[s] + vy * dt;
    vx_[o] = vx, vy_[o] = vy;
    // Stays below 1, because particles whose age has reached their lifetime were skipped above,
    // and spawn admits only positive lifetimes.
    age_[o] = age, life_[o] = life_[s], age01_[o] = age / life_[s];
    size_[o] = size_[s], spin_[o] = spin_[s], rot_[o] = rot_[s] + spin_[s] * dt;
  }
  count_ = live;
  // Emission comes after the move, so new particles keep their spawn position and age 0 until the
  // next step.
  if (playing_ && emitting_) emitOver(dt);
  // A finished cycle that does not loop ends the play once its particles are gone.
  if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

// ---------------------------------------------------------------- drawing data
ParticleSystem::View ParticleSystem::particles() const {
  if (!tablesBuilt_) const_cast<ParticleSystem*>(this)->rebuildTables();
  // The pointers lead into this system's own arrays and hold only until a reserve resizes them.
  return {count_, x_.data(), y_.data(), size_.data(), rot_.data(), age01_.data(), colorTable_, sizeTable_};
}

Matrix4x4 ParticleSystem::particleToWorld() const {
  return simulationSpace == ParticleSpace::World ? Matrix4x4::identity() : transform().localToWorldMatrix();
}

Bounds ParticleSystem::bounds() const {
  // With nothing alive there is no first particle to start from, so the base renderer's bounds are
  // used.
  if (count_ == 0) return Renderer::bounds();
  float x0 = x_[0], x1 = x_[0], y0 = y_[0], y1 = y_[0], big = 0;
  for (size_t i = 0; i < static_cast<size_t>(count_); ++i) {
    x0 = std::min(x0, x_[i]), x1 = std::max(x1, x_[i]);
    y0 = std::min(y0, y_[i]), y1 = std::max(y1, y_[i]);
    big = std::max(big, std::fabs(size_[i]));
  }
  // A rotated quad reaches at most half its diagonal from the centre.
  float grow = 1, aspect = 1;
  // Starts from 1, so a size curve that stays below 1 leaves the box larger than needed, never
  // smaller.
  for (int i = 0; i < kTable; ++i) grow = std::max(grow, std::fabs(sizeAt(static_cast<float>(i) / (kTable - 1))));
  if (const Sprite* s = sprite.get(); s && s->rect.width > 0) aspect = std::max(1.0f, s->rect.height / s->rect.width);
  // Half the diagonal of a unit square is about 0.7071, rounded up here. A square particle of size
  // 2 reaches 1.414 and gets 1.42. For tall sprites the aspect stretches both directions, which
  // covers any rotation.
  const float r = big * grow * aspect * 0.71f;
  Bounds local;
  local.SetMinMax({x0 - r, y0 - r, 0}, {x1 + r, y1 + r, 0});
  return WorldBounds(particleToWorld(), local);
}

void ParticleSystem::AppendDrawItems(DrawListBuilder& b) const { b.Collect(*this); }

}  // namespace eng
