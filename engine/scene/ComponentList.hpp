#pragma once
// The components of one object, in order. The first few live inside the
// object: most objects have a handful, so their list costs no allocation of
// its own (a clone or a scene load makes many objects at once).
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace eng {

class Component;

// Frees a component, except an object's own transform, which lives inside the
// object (one allocation fewer per object).
struct ComponentDeleter {
  void operator()(Component* c) const;
};
using ComponentPtr = std::unique_ptr<Component, ComponentDeleter>;

class ComponentList {
 public:
  static constexpr size_t kInline = 4;
  using iterator = ComponentPtr*;
  using const_iterator = const ComponentPtr*;

  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() {
    clear();
    if (data_ != inlineData()) ::operator delete(data_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ComponentPtr& operator[](size_t i) { return data_[i]; }
  const ComponentPtr& operator[](size_t i) const { return data_[i]; }
  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }
  std::reverse_iterator<iterator> rbegin() { return std::reverse_iterator<iterator>(end()); }
  std::reverse_iterator<iterator> rend() { return std::reverse_iterator<iterator>(begin()); }

  void reserve(size_t n) {
    if (n > capacity_) relocate(n);
  }
  void emplace_back(Component* c) {
    if (size_ == capacity_) relocate(capacity_ * 2);
    new (data_ + size_) ComponentPtr(c);
    ++size_;
  }
  // Removes the entry at `it` (freeing its component), keeping the order.
  void erase(iterator it) {
    for (iterator p = it; p + 1 != end(); ++p) *p = std::move(*(p + 1));
    data_[--size_].~ComponentPtr();
  }
  void clear() {
    while (size_) data_[--size_].~ComponentPtr();
  }

 private:
  ComponentPtr* inlineData() { return std::launder(reinterpret_cast<ComponentPtr*>(inline_)); }
  void relocate(size_t capacity) {
    auto* fresh = static_cast<ComponentPtr*>(::operator new(capacity * sizeof(ComponentPtr)));
    for (size_t i = 0; i < size_; ++i) {
      new (fresh + i) ComponentPtr(std::move(data_[i]));
      data_[i].~ComponentPtr();
    }
    if (data_ != inlineData()) ::operator delete(data_);
    data_ = fresh;
    capacity_ = capacity;
  }

  alignas(ComponentPtr) unsigned char inline_[kInline * sizeof(ComponentPtr)];
  ComponentPtr* data_ = inlineData();
  size_t size_ = 0;
  size_t capacity_ = kInline;
};

}  // namespace eng
