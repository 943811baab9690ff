#pragma once
// The ease of an operation: progress in, eased factor out.
//
// Holds either a plain `float(float)` function (the curves of Easing, and any
// capture-less lambda) or a small callable of the same shape, such as a lambda
// that captures the object whose method it calls:
//   EaseMethod ease = [curve](float x) { return curve->Evaluate(x); };
// Nothing is allocated: callables live in an inline buffer, and one that does
// not fit is a compile error (capture a pointer to the state instead). A plain
// function is called with one well-predicted branch and one indirect call,
// because operations call their ease for every running operation every frame.
//
// An EaseMethod may be empty (default, nullptr, or a null function pointer).
// Operations replace an empty ease by EaseLinear; calling an empty one also
// returns x unchanged, so a forgotten substitution can never crash.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace SorvelLibrary::Core {

class EaseMethod {
 public:
  using Function = float (*)(float);
  static constexpr std::size_t kCapacity = 4 * sizeof(void*);

  EaseMethod() noexcept = default;
  EaseMethod(std::nullptr_t) noexcept {}
  EaseMethod(Function function) noexcept : m_function(function) {}

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, EaseMethod> &&
             !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> &&
             std::is_invocable_r_v<float, const std::decay_t<F>&, float>)
  EaseMethod(F&& callable) {
    using Stored = std::decay_t<F>;
    if constexpr (std::is_convertible_v<Stored, Function>) {
      // Capture-less lambdas take the plain-function path.
      m_function = static_cast<Function>(callable);
    } else {
      static_assert(sizeof(Stored) <= kCapacity,
                    "callable too large for an EaseMethod: capture a pointer to its state");
      static_assert(alignof(Stored) <= alignof(std::max_align_t),
                    "callable over-aligned for an EaseMethod");
      static_assert(std::is_copy_constructible_v<Stored>, "an EaseMethod must be copyable");
      ::new (static_cast<void*>(m_storage)) Stored(std::forward<F>(callable));
      m_ops = &kOps<Stored>;
    }
  }

  // Moves copy too (a callable's type is known only to its Ops); for a plain
  // function, the common case, that is inlined to a few stores: every start
  // hands its ease on several times.
  EaseMethod(const EaseMethod& other) { CopyFrom(other); }
  EaseMethod& operator=(const EaseMethod& other) {
    if (this != &other) {
      Reset();
      CopyFrom(other);
    }
    return *this;
  }
  ~EaseMethod() { Reset(); }

  float operator()(float x) const {
    if (m_function) return m_function(x);
    if (m_ops) return m_ops->call(m_storage, x);
    return x;
  }

  explicit operator bool() const noexcept { return m_function != nullptr || m_ops != nullptr; }
  friend bool operator==(const EaseMethod& ease, std::nullptr_t) noexcept { return !ease; }

  // The plain function held, or nullptr when empty or holding a callable.
  Function AsFunction() const noexcept { return m_function; }

 private:
  struct Ops {
    float (*call)(const void* storage, float x);
    void (*copy)(void* to, const void* from);
    void (*destroy)(void* storage) noexcept;
  };

  template <class Stored>
  static constexpr Ops kOps{
      [](const void* storage, float x) -> float {
        return static_cast<float>((*static_cast<const Stored*>(storage))(x));
      },
      [](void* to, const void* from) { ::new (to) Stored(*static_cast<const Stored*>(from)); },
      [](void* storage) noexcept { static_cast<Stored*>(storage)->~Stored(); },
  };

  [[gnu::always_inline]] void CopyFrom(const EaseMethod& other) {
    m_function = other.m_function;
    if (other.m_ops) [[unlikely]] {
      other.m_ops->copy(m_storage, other.m_storage);
      m_ops = other.m_ops;  // set only once the copy exists, so a throwing copy leaves us empty
    }
  }
  [[gnu::always_inline]] void Reset() noexcept {
    if (m_ops) [[unlikely]]
      m_ops->destroy(m_storage);
    m_ops = nullptr;
    m_function = nullptr;
  }

  Function m_function = nullptr;
  const Ops* m_ops = nullptr;
  alignas(std::max_align_t) unsigned char m_storage[kCapacity];
};

}  // namespace SorvelLibrary::Core
