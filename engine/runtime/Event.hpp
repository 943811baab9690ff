#pragma once
// Multicast events of (object, operation) handlers.
//
// Raising calls the handlers in subscription order on a snapshot of the list.
// Remove takes out the last subscription of the same object and operation;
// removing one that is not there changes nothing.
#include <cstring>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class Event {
 public:
  using Fn = void (*)(Args...);

  // One subscription: a free function, or an object and one of its operations.
  class Handler {
   public:
    Handler(Fn f) : fn_(f), thunk_([](const Handler& self, Args... a) { self.fn_(a...); }) {}  // NOLINT: implicit
    template <class T>
    Handler(T* obj, void (T::*m)(Args...)) : obj_(obj) {
      static_assert(sizeof(m) <= sizeof(method_));
      std::memcpy(method_, &m, sizeof(m));
      thunk_ = [](const Handler& self, Args... a) {
        void (T::*mm)(Args...);
        std::memcpy(&mm, self.method_, sizeof(mm));
        (static_cast<T*>(const_cast<void*>(self.obj_))->*mm)(a...);
      };
    }
    void operator()(Args... a) const { thunk_(*this, a...); }
    // The same object and operation (or the same function).
    bool operator==(const Handler& o) const {
      return obj_ == o.obj_ && fn_ == o.fn_ && thunk_ == o.thunk_ && std::memcmp(method_, o.method_, sizeof(method_)) == 0;
    }

   private:
    const void* obj_ = nullptr;
    alignas(void*) unsigned char method_[2 * sizeof(void*)] = {};
    Fn fn_ = nullptr;
    void (*thunk_)(const Handler&, Args...) = nullptr;
  };

  Event() = default;
  // Starts the list with one handler that does nothing, so raising never tests for emptiness.
  static Event WithDoNothing() {
    Event e;
    e.Add(&DoNothing);
    return e;
  }

  void Add(Handler h) { handlers_.push_back(h); }
  template <class T>
  void Add(T* obj, void (T::*m)(Args...)) {
    Add(Handler(obj, m));
  }
  void Remove(const Handler& h) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
      if (*it == h) {
        handlers_.erase(std::next(it).base());
        return;
      }
  }
  template <class T>
  void Remove(T* obj, void (T::*m)(Args...)) {
    Remove(Handler(obj, m));
  }
  void Invoke(Args... args) const {
    auto snapshot = handlers_;
    for (auto& h : snapshot) h(args...);
  }
  size_t count() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

 private:
  static void DoNothing(Args...) {}
  std::vector<Handler> handlers_;
};

}  // namespace eng
