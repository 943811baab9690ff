#pragma once
// Engine objects, their identity and the non-owning Ref<T> with the engine's
// null test: a Ref reads as null once its object has been destroyed.
// Stand-alone: the reflected type of an object is only named here; its
// registry entry and the text form live in reflect.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>


namespace eng {

class Object;
class TypeInfo;
template <class>
class TypeBuilder;

enum class HideFlags : uint32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSave = 4,
  NotEditable = 8,
  HideAndDontSave = 13,
  // The transform is a pose others drive (a model's joints): a saved copy of
  // its template keeps the template's unless the scene file overrode it.
  PoseNotSaved = 16,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(HideFlags v, HideFlags f) {
  return (static_cast<uint32_t>(v) & static_cast<uint32_t>(f)) == static_cast<uint32_t>(f);
}

// Shared between an object and the Refs to it; outlives the object while Refs exist.
struct LifeToken {
  Object* object = nullptr;
  uint32_t refs = 0;
};

// Thrown when a null Ref is dereferenced; the engine catches it per callback
// and per routine step and logs it at error level.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object {
 public:
  static const TypeInfo& StaticType();
  static void Reflect(TypeBuilder<Object>& b);
  virtual const TypeInfo& type() const { return StaticType(); }
  template <class>
  friend class TypeBuilder;

  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // A component's name is its scene object's name.
  virtual const std::string& name() const { return name_; }
  virtual void setName(std::string n) { name_ = std::move(n); }
  HideFlags hideFlags() const { return hideFlags_; }
  void setHideFlags(HideFlags f) { hideFlags_ = f; }
  uint64_t instanceId() const { return id_; }
  // Objects made on worker threads (decoded textures): reserve a block of ids
  // and have each worker name the id of the object it makes next, so the ids,
  // and every order drawn from them, do not depend on which thread was first.
  static uint64_t ReserveIds(uint64_t count);
  static void UseIdForNextObject(uint64_t id);  // the calling thread's next object only
  // The engine's text form: "name (TypeName)".
  std::string ToString() const;

  LifeToken* lifeToken() { return token_ ? token_ : makeLifeToken(); }

  // How a stored reference to this object reads where a `want` is expected:
  // scene objects stand for their components and components for their
  // objects. Null (with `whyNot` possibly set) when it cannot.
  virtual Object* referenceAs(const TypeInfo& want, std::string& whyNot);
  // The object a stored reference to this one is keyed by.
  virtual const Object* referenceKey() const { return this; }
  // Scene objects and components (what a subtree copy may copy); not assets.
  virtual bool inSceneGraph() const { return false; }

 protected:
  std::string name_;

 private:
  friend class RemapTable;
  HideFlags hideFlags_ = HideFlags::None;
  mutable uint32_t remapSlot_ = 0;  // see RemapTable (fills the padding after the flags)
  uint64_t id_;
  LifeToken* makeLifeToken();
  LifeToken* token_ = nullptr;
};

[[noreturn]] void ThrowMissingReference(const char* typeName);
// Reflected types are named by their registered name (defined by reflect).
[[noreturn]] void ThrowMissingReference(const TypeInfo& (*staticType)());

template <class T>
[[noreturn]] void ThrowMissingReferenceTo() {
  if constexpr (requires { &T::StaticType; }) {
    ThrowMissingReference(&T::StaticType);
  } else {
    ThrowMissingReference(typeid(T).name());
  }
}

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* p) { reset(p); }  // NOLINT
  Ref(T& p) { reset(&p); }  // NOLINT
  Ref(const Ref& o) : ptr_(o.ptr_), tok_(o.tok_) { retain(); }
  Ref(Ref&& o) noexcept : ptr_(o.ptr_), tok_(o.tok_) { o.ptr_ = nullptr, o.tok_ = nullptr; }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : ptr_(o.ptr_), tok_(o.tok_) {  // NOLINT
    retain();
  }
  ~Ref() { release(); }
  Ref& operator=(const Ref& o) {
    if (this != &o) {
      Ref tmp(o);
      swap(tmp);
    }
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      release();
      ptr_ = o.ptr_, tok_ = o.tok_;
      o.ptr_ = nullptr, o.tok_ = nullptr;
    }
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    release();
    return *this;
  }
  void swap(Ref& o) noexcept {
    std::swap(ptr_, o.ptr_);
    std::swap(tok_, o.tok_);
  }

  // Null when never set or when the object has been destroyed.
  T* get() const { return tok_ && tok_->object ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  T& deref() const {
    T* p = get();
    if (!p) ThrowMissingReferenceTo<T>();
    return *p;
  }
  // True when the Ref was set to an object, even if that object is gone.
  bool wasAssigned() const { return tok_ != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  template <class U>
  friend class Ref;
  void reset(T* p) {
    release();
    if (p) {
      ptr_ = p;
      tok_ = static_cast<Object*>(p)->lifeToken();
      retain();
    }
  }
  void retain() {
    if (tok_) ++tok_->refs;
  }
  void release() {
    if (tok_ && --tok_->refs == 0 && !tok_->object) delete tok_;
    tok_ = nullptr;
    ptr_ = nullptr;
  }
  T* ptr_ = nullptr;
  LifeToken* tok_ = nullptr;
};

// Checked downcast of a Ref; null when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.get()));
}

// The engine's null test on raw pointers held for a frame: true when p is set.
template <class T>
bool IsAlive(const Ref<T>& r) {
  return r.get() != nullptr;
}

}  // namespace eng
