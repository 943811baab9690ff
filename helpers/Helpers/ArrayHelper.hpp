#pragma once
// Array utilities. No caller relies on them; they follow the array forms of
// ShuffleListExtensions.
#include <span>
#include <vector>

#include "helpers/Extensions/ShuffleListExtensions.hpp"

namespace SorvelLibrary::Helpers {

class ArrayHelper {
 public:
  ArrayHelper() = default;

  // A shuffled copy (forward Fisher-Yates, fresh generator); `array` is unchanged.
  template <class T>
  static std::vector<std::remove_const_t<T>> Shuffle(std::span<T> array) {
    std::vector<std::remove_const_t<T>> copy(array.begin(), array.end());
    ShuffleListExtensions::Shuffle(std::span<std::remove_const_t<T>>(copy));
    return copy;
  }
  template <class T>
  static void Print(std::span<T> array) {
    ShuffleListExtensions::Print(array);
  }
  template <class T>
  static T& GetRandom(std::span<T> array) {
    return ShuffleListExtensions::RandomItem(array);
  }
};

}  // namespace SorvelLibrary::Helpers
