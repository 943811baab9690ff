#pragma once
// Random picking and shuffling of lists and arrays.
//
//   ShuffleListExtensions::Shuffle(list);          // backward Fisher-Yates, fresh generator
//   ShuffleListExtensions::Shuffle(std::span(a));  // forward Fisher-Yates, fresh generator
//   int x = ShuffleListExtensions::RandomItem(list);  // engine random
#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "helpers/Extensions/Lists.hpp"
#include "helpers/Extensions/TextForm.hpp"

class ShuffleListExtensions {
 public:
  ShuffleListExtensions() = delete;

  // Backward Fisher-Yates: k in [0, n), then n - 1 and k swap.
  template <SorvelLibrary::Detail::IndexableList L>
  static void Shuffle(L& list) {
    auto rng = SorvelLibrary::Detail::MakeFreshGenerator();
    int n = SorvelLibrary::Detail::Count32(list);
    while (n > 1) {
      int k = SorvelLibrary::Detail::NextIntBelow(rng, n);
      --n;
      // The element type, not `auto`: a vector<bool> hands out proxies, and a proxy copy follows the slot.
      typename L::value_type value = std::move(list[k]);
      list[k] = std::move(list[n]);
      list[n] = std::move(value);
    }
  }

  // Forward Fisher-Yates from next-double draws: j = i + trunc(d * (n - i)).
  template <class T>
  static void Shuffle(std::span<T> arr) {
    auto rng = SorvelLibrary::Detail::MakeFreshGenerator();
    const int n = SorvelLibrary::Detail::Count32(arr);
    for (int i = 0; i < n; ++i) {
      double d = SorvelLibrary::Detail::NextDouble(rng);
      // Picks from the part not yet settled, i itself included. With n = 5, i = 2 and d = 0.5, 0.5
      // * 3 truncates to 1 and j is 3.
      int j = i + static_cast<int>(d * (n - i));
      if (j > n - 1) j = n - 1;  // cannot happen with d < 1; kept so a bad draw never indexes past the end
      std::swap(arr[i], arr[j]);
    }
  }
  template <class T, std::size_t N>
  static void Shuffle(std::array<T, N>& arr) {
    Shuffle(std::span<T>(arr));
  }

  template <SorvelLibrary::Detail::IndexableList L>
  static decltype(auto) RandomItem(L& list) {
    // Tested before the draw, so an empty list throws without touching the engine random.
    if (list.size() == 0) throw std::out_of_range("Cannot select a random item from an empty list");
    // For a std::vector of ordinary elements this is a reference into the list, so the caller can
    // modify the picked element; it lasts only as long as the list keeps that element in place.
    return list[eng::Random::Range(0, SorvelLibrary::Detail::Count32(list))];
  }
  template <class T>
  static T& RandomItem(std::span<T> arr) {
    if (arr.empty()) throw std::out_of_range("Cannot select a random item from an empty list");
    return arr[eng::Random::Range(0, SorvelLibrary::Detail::Count32(arr))];
  }
  template <class T, std::size_t N>
  static T& RandomItem(std::array<T, N>& arr) {
    return RandomItem(std::span<T>(arr));
  }

  template <SorvelLibrary::Detail::IndexableList L>
  static auto RemoveRandom(L& list) {
    if (list.size() == 0) throw std::out_of_range("Cannot remove a random item from an empty list");
    int index = eng::Random::Range(0, SorvelLibrary::Detail::Count32(list));
    typename L::value_type item = std::move(list[index]);  // the value, not a vector<bool> proxy
    list.erase(list.begin() + index);
    return item;
  }
  // A new array without the drawn element, and the element.
  template <class T>
  static std::pair<std::vector<std::remove_const_t<T>>, std::remove_const_t<T>> RemoveRandom(std::span<T> arr) {
    if (arr.empty()) throw std::out_of_range("Cannot remove a random item from an empty list");
    int index = eng::Random::Range(0, SorvelLibrary::Detail::Count32(arr));
    std::remove_const_t<T> item = arr[index];
    return {RemoveAt(std::span<const T>(arr), index), std::move(item)};
  }
  template <class T, std::size_t N>
  static std::pair<std::vector<T>, T> RemoveRandom(const std::array<T, N>& arr) {
    return RemoveRandom(std::span<const T>(arr));
  }

  // A new array without the element at `index`; `source` is unchanged.
  template <class T>
  static std::vector<std::remove_const_t<T>> RemoveAt(std::span<T> source, int index) {
    const long long length = static_cast<long long>(source.size());
    // Comes before the index test, so an empty source gives this error whatever the index is.
    if (length == 0) throw std::length_error("Arithmetic operation resulted in an overflow: array length -1");
    if (index < 0 || index >= length) SorvelLibrary::Detail::ThrowIndex(index, source.size());
    std::vector<std::remove_const_t<T>> dest;
    dest.reserve(static_cast<std::size_t>(length - 1));
    // For [a, b, c, d] and index 1 this copies [a] and the next line copies [c, d]. Index 0 skips
    // the first part and the last index skips the second.
    if (index > 0) dest.insert(dest.end(), source.begin(), source.begin() + index);
    if (index < length - 1) dest.insert(dest.end(), source.begin() + index + 1, source.end());
    return dest;
  }
  template <class T>
  static std::vector<T> RemoveAt(const std::vector<T>& source, int index) {
    return RemoveAt(std::span<const T>(source), index);
  }
  template <class T, std::size_t N>
  static std::vector<T> RemoveAt(const std::array<T, N>& source, int index) {
    return RemoveAt(std::span<const T>(source), index);
  }

  // One information line: "[a, b, c]".
  template <SorvelLibrary::Detail::IndexableList L>
  static void Print(const L& list) {
    PrintRange(list);
  }
  template <class T>
  static void Print(std::span<T> array) {
    PrintRange(array);
  }
  template <class T, std::size_t N>
  static void Print(const std::array<T, N>& array) {
    PrintRange(array);
  }

 private:
  template <class R>
  static void PrintRange(const R& r) {
    std::string line = "[";
    // A flag rather than a test on the text, so an element with empty text still keeps its place:
    // a, empty, c prints as "[a, , c]". An empty collection prints "[]".
    bool first = true;
    for (const auto& e : r) {
      if (!first) line += ", ";
      first = false;
      line += SorvelLibrary::Detail::TextForm(e);
    }
    line += "]";
    eng::Log::Info(line);
  }
};
