#pragma once
// The engine system behind Tween: running tweens in one flat array kept in
// creation order. Finished and killed tweens are squeezed out during the
// update pass itself (a stable compaction), so the order never changes and no
// finished tween stays in the loop.
#include <cstdint>
#include <vector>

#include "engine/runtime/Engine.hpp"
#include "engine/tween/Tween.hpp"

namespace eng {

class TweenSystem : public EngineSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;

  TweenHandle AddFloat(Tween::Getter g, Tween::Setter s, void* ctx, LifeToken* token, float end, float duration,
                       const TweenOptions& o);
  TweenHandle AddVector(Tween::Getter3 g, Tween::Setter3 s, LifeToken* token, Vector3 end, float duration,
                        const TweenOptions& o);
  int Kill(const void* target);
  bool Kill(TweenHandle h);
  bool IsActive(TweenHandle h) const;
  size_t activeCount() const;

  // Steps every tween to `now` (scaled seconds).
  void Update(double now);
  void OnTweens(Engine& e) override;
  int order() const override { return -100; }

  // The current engine's tween system (created on first use).
  static TweenSystem& Current();

 private:
  enum Flags : uint8_t {
    kToken = 1,    // ptr is a LifeToken: the target object
    kStarted = 2,  // the getter has been read
    kInstant = 4,  // duration 0
    kVector = 8,   // a 3-vector: values live in vec_[aux]
    kDead = 16,    // killed; dropped at the next update
    kSnap = 32,
    kRelative = 64,
  };
  // 32 bytes: two per cache line.
  struct Entry {
    double start;  // scaled time at which the tween starts (after its delay)
    float invDuration;
    float from;  // scalar tweens: start value (read at start)
    float end;   // scalar tweens: end value (relative: the offset until start)
    uint8_t ease;
    uint8_t flags;
    uint16_t kind;  // index into kinds_
    void* ptr;      // LifeToken* (kToken) or the plain context
  };
  static_assert(sizeof(Entry) == 32);
  struct Kind {
    Tween::Getter get = nullptr;
    Tween::Setter set = nullptr;
    Tween::Getter3 get3 = nullptr;
    Tween::Setter3 set3 = nullptr;
  };
  struct Vec {
    Vector3 from, end;
  };

  uint16_t kindOf(Tween::Getter g, Tween::Setter s);
  uint16_t kindOf3(Tween::Getter3 g, Tween::Setter3 s);
  TweenHandle push(Entry e);
  void release(const Entry& e);
  uint32_t vecSlot(Vector3 end);
  void startVector(Entry& e, void* ctx);
  void run(double now);
  bool stepSlow(Entry& e, double now);
  static void* ObjectOf(const Entry& e) {
    return (e.flags & kToken) ? static_cast<void*>(static_cast<LifeToken*>(e.ptr)->object) : e.ptr;
  }
  static bool Matches(const Entry& e, const void* target);
  bool findIndex(uint32_t id, size_t& out) const;

  std::vector<Entry> entries_;
  std::vector<uint32_t> ids_;    // parallel to entries_, increasing
  std::vector<Entry> incoming_;  // made while updating
  std::vector<uint32_t> incomingIds_;
  std::vector<Kind> kinds_;
  std::vector<Vec> vec_;
  std::vector<uint32_t> freeVec_;
  uint32_t nextId_ = 1;
  uint16_t lastKind_ = 0xFFFF;
  bool updating_ = false;
  size_t cursor_ = 0, removed_ = 0;  // progress of the update pass
  Engine* engine_ = nullptr;
};

}  // namespace eng
