#pragma once
// A hash map stored as two parallel lists, keyData and valueData: mirrored
// into the lists before the engine stores it, rebuilt from them after loading.
// Enumeration follows insertion order.
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/reflect/FieldError.hpp"
#include "engine/reflect/TypeInfo.hpp"
#include "engine/scene/Object.hpp"

namespace detail {
template <class K>
struct DictKeyHash {
  size_t operator()(const K& k) const {
    if constexpr (std::is_enum_v<K>)
      return std::hash<std::underlying_type_t<K>>()(static_cast<std::underlying_type_t<K>>(k));
    else
      return std::hash<K>()(k);
  }
};
template <class U>
struct DictKeyHash<eng::Ref<U>> {
  size_t operator()(const eng::Ref<U>& k) const { return std::hash<const void*>()(k.get()); }
};
template <class K>
bool IsNullKey(const K&) {
  return false;
}
template <class U>
bool IsNullKey(const eng::Ref<U>& k) {
  return k.get() == nullptr;
}
}  // namespace detail

template <class TKey, class TValue>
class SerializedDictionary {
 public:
  using Entry = std::pair<TKey, TValue>;
  SerializedDictionary() = default;
  virtual ~SerializedDictionary() = default;

  // Map operations. Add refuses a key that is already there, like the engine's map.
  void Add(const TKey& k, const TValue& v) {
    if (ContainsKey(k)) throw std::invalid_argument("An item with the same key has already been added.");
    index_.emplace(k, entries_.size());
    entries_.emplace_back(k, v);
  }
  // Set by key: insert when new, overwrite in place otherwise.
  void Set(const TKey& k, const TValue& v) {
    auto it = index_.find(k);
    if (it == index_.end()) {
      index_.emplace(k, entries_.size());
      entries_.emplace_back(k, v);
    } else {
      entries_[it->second].second = v;
    }
  }
  TValue& operator[](const TKey& k) {
    auto it = index_.find(k);
    if (it != index_.end()) return entries_[it->second].second;
    index_.emplace(k, entries_.size());
    entries_.emplace_back(k, TValue{});
    return entries_.back().second;
  }
  TValue& at(const TKey& k) {
    auto it = index_.find(k);
    if (it == index_.end()) throw std::out_of_range("The given key was not present in the dictionary.");
    return entries_[it->second].second;
  }
  const TValue& at(const TKey& k) const { return const_cast<SerializedDictionary*>(this)->at(k); }
  bool TryGetValue(const TKey& k, TValue& out) const {
    auto it = index_.find(k);
    if (it == index_.end()) return false;
    out = entries_[it->second].second;
    return true;
  }
  bool ContainsKey(const TKey& k) const { return index_.count(k) != 0; }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  int Count() const { return static_cast<int>(entries_.size()); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Serialization callbacks (called by the engine, never by the program).
  void OnBeforeSerialize() {
    keyData.clear();
    valueData.clear();
    for (auto& [k, v] : entries_) {
      keyData.push_back(k);
      valueData.push_back(v);
    }
  }
  // A missing value stops with an index error, a null object key with an
  // argument error; entries set before the failure stay. The value is read
  // before the key is checked, so a null key without a value is an index error.
  void OnAfterDeserialize() {
    Clear();
    for (size_t i = 0; i < keyData.size(); ++i) {
      const std::string index = std::to_string(i);
      if (i >= valueData.size())
        throw eng::FieldError<std::out_of_range>(
            "valueData", "Index was out of range: key " + index + " has no value (" +
                             std::to_string(valueData.size()) + " values for " + std::to_string(keyData.size()) +
                             " keys)");
      if (detail::IsNullKey(keyData[i]))
        throw eng::FieldError<std::invalid_argument>("keyData[" + index + "]", "Key cannot be null at index " + index);
      Set(keyData[i], valueData[i]);
    }
  }

  // The two stored lists, for the concrete class's registration.
  template <class D>
  static void ReflectLists(eng::TypeBuilder<D>& b) {
    b.field("keyData", &SerializedDictionary::keyData, eng::kHidden);
    b.field("valueData", &SerializedDictionary::valueData, eng::kHidden);
  }

 protected:
  std::vector<TKey> keyData;
  std::vector<TValue> valueData;

 private:
  std::vector<Entry> entries_;
  std::unordered_map<TKey, size_t, detail::DictKeyHash<TKey>> index_;
};
