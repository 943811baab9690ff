#pragma once
// A 2D particle system: emits over time and in bursts from a point, circle or
// cone, moves, ages and tints its particles, and is drawn by the backend as
// one quad per particle in the sprite batcher (sorting layer and order like a
// sprite; inside a canvas, at its place in the canvas tree).
//
// Particles live in flat arrays of a fixed capacity (maxParticles), taken
// when the capacity changes, never per particle. Random values come from the
// system's own generator, seeded from the engine's Random at Play() (or from
// randomSeed), so a run with the same seed repeats.
#include "engine/reflect/EnumNames.hpp"
#include <cstdint>
#include <vector>

#include "engine/math/Gradient.hpp"
#include "engine/math/Matrix4x4.hpp"
#include "engine/math/Xorshift128.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/runtime/AnimationCurve.hpp"

namespace eng {

// A value picked uniformly in [min, max] for each particle; min == max is a constant.
struct ParticleRange {
  float min = 0, max = 0;
  constexpr ParticleRange() = default;
  constexpr ParticleRange(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a number
  constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
  bool operator==(const ParticleRange&) const = default;
};

// Stored as {"time": seconds into each cycle, "count": particles}.
struct ParticleBurst {
  float time = 0;
  int count = 10;
  bool operator==(const ParticleBurst&) const = default;
};

enum class ParticleShape { Point = 0, Circle = 1, Cone = 2 };
enum class ParticleSpace { Local = 0, World = 1 };

class ParticleSystem : public Renderer {
  CG_OBJECT(ParticleSystem)
 public:
  static constexpr int kMaxCapacity = 100000;
  // Particles of all live systems together (about 40 MB of arrays). A system
  // whose capacity would pass it gets what is left, with one error.
  static constexpr long long kParticleBudget = 1000000;
  // Capacity held by live systems now.
  static long long ParticlesReserved();
  ~ParticleSystem() override;

  bool playOnAwake = true;
  bool loop = true;
  float duration = 5;  // seconds of one emission cycle

  int maxParticles = 1000;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
  ParticleRange startLifetime{5};
  ParticleRange startSpeed{5};     // units per second along the emission direction
  ParticleRange startSize{1};      // units (the sprite keeps its aspect)
  ParticleRange startRotation{0};  // degrees
  ParticleRange rotationSpeed{0};  // degrees per second
  Color startColor = Color::white();
  Gradient colorOverLifetime;           // multiplies startColor along a particle's life
  AnimationCurve sizeOverLifetime;      // multiplies the size; no keys: the size stays
  Vector2 gravity;                      // units per second squared, in the simulation space
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 0;  // circle: spawn disc; cone: half width of its base
  float shapeAngle = 25;  // cone: half spread in degrees about the local up (+y) axis
  ParticleSpace simulationSpace = ParticleSpace::Local;
  int randomSeed = 0;  // 0: drawn from the engine's Random at each Play()
  Ref<Sprite> sprite;  // none: a plain square

  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return playing_ && emitting_; }
  // Starts a new cycle (or resumes a paused one); already playing: nothing.
  void Play();
  // Freezes the particles where they are (also those of a stopped system); Play() resumes.
  void Pause() { paused_ = playing_ || count_ > 0; }
  // Stops emitting; live particles go on to the end of their life.
  void Stop();
  // Removes every live particle (emission goes on if playing).
  void Clear() { count_ = 0; }
  // Adds `n` particles now (as a burst would), up to the capacity.
  void Emit(int n);
  // Advances the system by `dt` seconds: ages and moves particles, then
  // emits. Called every frame with the scaled frame time; paused: nothing.
  void Simulate(float dt);

  int particleCount() const { return count_; }
  float time() const { return time_; }
  // Bounds of the live particles' centres (grown by the largest size), world space.
  Bounds bounds() const override;
  void AppendDrawItems(DrawListBuilder& b) const override;

  // What drawing reads, per particle: centre, size, rotation (radians) and
  // normalised age in the simulation space (local: the transform's).
  struct View {
    int count;
    const float *x, *y, *size, *rotation, *age01;
    // startColor x colour over lifetime and size over lifetime at kTable even steps of the age.
    const Color* colors;
    const float* sizes;
  };
  static constexpr int kTable = 64;
  View particles() const;
  // Colour and size at a normalised age, from small tables rebuilt each Simulate.
  Color colorAt(float age01) const;
  float sizeAt(float age01) const;
  // The matrix that takes particles to world space.
  Matrix4x4 particleToWorld() const;

  void OnEnabled() override;
  void OnFrame() override;

 private:
  struct Rng {
    Xorshift128 gen{1, 2, 3, 4};
    void seed(uint32_t v) { gen.Seed(v); }
    float value() {  // [0, 1)
      return static_cast<float>(gen.Next() >> 8) * (1.0f / 16777216.0f);
    }
    float range(ParticleRange r) { return r.min + (r.max - r.min) * value(); }
  };
  void reserve(int capacity);
  void spawn(int n);
  void emitOver(float dt);
  void rebuildTables();

  bool playing_ = false, paused_ = false, played_ = false, emitting_ = false;
  float time_ = 0, emitCarry_ = 0;
  int count_ = 0, capacity_ = 0;
  int wanted_ = 0;           // the capacity asked for; capacity_ is what the budget granted
  int refusedWanted_ = -1;   // the capacity last refused, so it is reported once
  Rng rng_;
  // Structure of arrays, `capacity_` long; the first count_ are live.
  std::vector<float> x_, y_, vx_, vy_, age_, life_, size_, rot_, spin_, age01_;
  Color colorTable_[kTable];
  float sizeTable_[kTable];
  bool tablesBuilt_ = false;
};

}  // namespace eng

// Scene files may name the values.
CG_ENUM_NAMES(eng::ParticleShape, {"Point", eng::ParticleShape::Point}, {"Circle", eng::ParticleShape::Circle}, {"Cone", eng::ParticleShape::Cone});
CG_ENUM_NAMES(eng::ParticleSpace, {"Local", eng::ParticleSpace::Local}, {"World", eng::ParticleSpace::World});
