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
  // 32 bytes: two per cache line.
  struct Entry {
    double start;  // scaled time at which the tween starts (after its delay)
    float invDuration;
    union {
      float from;           // scalar tweens: the start value (read at start)
      uint32_t vectorSlot;  // vector tweens: their values in vectors_
    };
    float end;  // scalar tweens: the end value (relative: the offset until start)
    Ease ease;
    bool onTarget : 1;  // ptr is the target's LifeToken, else the plain context
    bool started : 1;   // the getter has been read
    bool instant : 1;   // duration 0
    bool vector : 1;
    bool dead : 1;  // killed; dropped at the next update
    bool snap : 1;
    bool relative : 1;
    // Started, alive, a float, not rounded: the loop's fast step. Kept by
    // Start and Kill, so the loop tests one bit.
    bool fast : 1;
    uint16_t kind;  // index into kinds_
    void* ptr;
    void Start() {
      started = true;
      fast = !dead && !vector && !snap;
    }
    void Kill() {
      dead = true;
      fast = false;
    }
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
  // Handle slot -> where its tween is; the update pass keeps `index` current
  // as it squeezes the array, so finding a tween by handle is one lookup.
  struct HandleSlot {
    enum class Where : uint8_t { Free, Running, Incoming };
    uint32_t index = 0;  // into entries_ or incoming_
    uint32_t generation = 1;
    Where where = Where::Free;
  };

  Entry makeEntry(double now, float duration, const TweenOptions& o, uint16_t kind, void* ptr, bool onTarget);
  uint16_t kindOf(Tween::Getter g, Tween::Setter s);
  uint16_t kindOf3(Tween::Getter3 g, Tween::Setter3 s);
  TweenHandle push(const Entry& e);
  Entry* find(TweenHandle h);
  const Entry* find(TweenHandle h) const { return const_cast<TweenSystem*>(this)->find(h); }
  void retire(const Entry& e, uint32_t handleSlot);
  uint32_t vecSlot(Vector3 end);
  void startVector(Entry& e, void* ctx);
  void run(double now);
  bool stepSlow(Entry& e, double now);
  static bool Alive(const Entry& e) { return !e.dead && (!e.onTarget || static_cast<LifeToken*>(e.ptr)->object); }
  static bool Matches(const Entry& e, const void* target);
  // Every tween once (during an update the squeezed-out copies are skipped).
  template <class F>
  void forEachEntry(F&& f);

  std::vector<Entry> entries_;
  std::vector<uint32_t> entrySlots_;  // parallel to entries_: each one's handle slot
  std::vector<Entry> incoming_;       // made while updating
  std::vector<uint32_t> incomingSlots_;
  std::vector<HandleSlot> handles_;
  std::vector<uint32_t> freeHandles_;
  std::vector<Kind> kinds_;
  std::vector<Vec> vectors_;
  std::vector<uint32_t> freeVectors_;
  uint16_t lastKind_ = 0xFFFF;
  bool updating_ = false;
  size_t cursor_ = 0, removed_ = 0;  // progress of the update pass
  Engine* engine_ = nullptr;
};

}  // namespace eng
