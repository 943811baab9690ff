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

  Event() = default;
  // Starts the list with one handler that does nothing, so raising never tests for emptiness.
  static Event WithDoNothing() {
    Event e;
    e.Add(&DoNothing);
    return e;
  }

  void Add(Fn f) { handlers_.push_back(Handler::Free(f)); }
  template <class T>
  void Add(T* obj, void (T::*m)(Args...)) {
    handlers_.push_back(Handler::Member(obj, m));
  }
  void Remove(Fn f) { removeLast(Handler::Free(f)); }
  template <class T>
  void Remove(T* obj, void (T::*m)(Args...)) {
    removeLast(Handler::Member(obj, m));
  }
  void Invoke(Args... args) const {
    auto snapshot = handlers_;
    for (auto& h : snapshot) h.call(args...);
  }
  size_t count() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

 private:
  static void DoNothing(Args...) {}
  struct Handler {
    const void* obj = nullptr;
    alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
    void (*thunk)(const Handler&, Args...) = nullptr;
    Fn fn = nullptr;

    static Handler Free(Fn f) {
      Handler h;
      h.fn = f;
      h.thunk = [](const Handler& self, Args... a) { self.fn(a...); };
      return h;
    }
    template <class T>
    static Handler Member(T* obj, void (T::*m)(Args...)) {
      static_assert(sizeof(m) <= sizeof(method));
      Handler h;
      h.obj = obj;
      std::memcpy(h.method, &m, sizeof(m));
      h.thunk = [](const Handler& self, Args... a) {
        void (T::*mm)(Args...);
        std::memcpy(&mm, self.method, sizeof(mm));
        (static_cast<T*>(const_cast<void*>(self.obj))->*mm)(a...);
      };
      return h;
    }
    bool same(const Handler& o) const {
      return obj == o.obj && fn == o.fn && thunk == o.thunk && std::memcmp(method, o.method, sizeof(method)) == 0;
    }
    void call(Args... a) const { thunk(*this, a...); }
  };
  void removeLast(const Handler& h) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
      if (it->same(h)) {
        handlers_.erase(std::next(it).base());
        return;
      }
  }
  std::vector<Handler> handlers_;
};

}  // namespace eng
