#pragma once
// Searches and orderings over sequences.
//
//   auto best = LINQExtensions::FirstByGeneratedValue(items, [](const Item& i) { return i.cost; });
//   Enemy* e = LINQExtensions::Nearest(enemies, player.position(), 0.f, 10.f);
#include <compare>
#include <concepts>
#include <functional>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math/Vector.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Transform.hpp"
#include "helpers/Extensions/Lists.hpp"
#include "helpers/Extensions/TextForm.hpp"

class LINQExtensions {
 public:
  LINQExtensions() = delete;

  // The element with the smallest generated value among those whose value
  // passes `predicateValue` (all, when it is empty); ties keep the earlier one.
  // Nothing when no element takes part.
  template <std::ranges::input_range R, class Converter,
            class TElement = std::ranges::range_value_t<R>,
            class TValue = std::invoke_result_t<Converter&, const TElement&>>
    requires std::three_way_comparable<TValue>
  static std::optional<TElement> FirstByGeneratedValue(R&& list, Converter valueConverter,
                                                       std::type_identity_t<std::function<bool(const TValue&)>> predicateValue = {}) {
    std::optional<TElement> best;
    std::optional<TValue> bestValue;
    bool first = true;
    for (auto&& element : list) {
      TValue value = std::invoke(valueConverter, element);
      if (predicateValue && !predicateValue(value)) continue;
      if (first || (value <=> *bestValue) < 0) {
        best = element;
        bestValue = std::move(value);
        first = false;
      }
    }
    return best;
  }

  // The component whose transform's world position is nearest to
  // `referencePoint`; with bounds other than the defaults only those with
  // minDistance² <= d² <= maxDistance² take part. Null when none.
  template <std::ranges::input_range R, class TElement = std::ranges::range_value_t<R>>
    requires std::is_pointer_v<TElement> && std::is_base_of_v<eng::Component, std::remove_pointer_t<TElement>>
  static TElement Nearest(R&& list, eng::Vector3 referencePoint, float minDistance = 0,
                          float maxDistance = std::numeric_limits<float>::infinity()) {
    auto squared = [referencePoint](const TElement& e) -> float {
      if (!e) throw eng::MissingReferenceError("Nearest: a null element in the sequence");
      eng::Vector3 d = e->transform().position() - referencePoint;
      return d.x * d.x + d.y * d.y + d.z * d.z;
    };
    std::function<bool(const float&)> test;
    if (minDistance != 0 || maxDistance != std::numeric_limits<float>::infinity()) {
      const float lo = minDistance * minDistance, hi = maxDistance * maxDistance;
      test = [lo, hi](const float& d) { return lo <= d && d <= hi; };
    }
    return FirstByGeneratedValue(std::forward<R>(list), squared, test).value_or(nullptr);
  }

  // Swaps each position with one drawn from the whole [0, n) (engine random):
  // n draws, not every order equally likely.
  template <class T>
  static void Shuffle(std::span<T> list) {
    ShuffleWhole(list);
  }
  template <class T, std::size_t N>
  static void Shuffle(std::array<T, N>& list) {
    ShuffleWhole(list);
  }
  template <class T, class A>
  static void Shuffle(std::vector<T, A>& list) {
    ShuffleWhole(list);
  }

  // No check of its own: an empty collection fails with the ordinary index error.
  template <class T>
  static T& RandomElement(std::span<T> array) {
    std::size_t i = static_cast<std::size_t>(eng::Random::Range(0, SorvelLibrary::Detail::Count32(array)));
    if (i >= array.size()) SorvelLibrary::Detail::ThrowIndex(static_cast<long long>(i), array.size());
    return array[i];
  }
  template <class T, std::size_t N>
  static T& RandomElement(std::array<T, N>& array) {
    return RandomElement(std::span<T>(array));
  }
  template <class T, class A>
  static decltype(auto) RandomElement(std::vector<T, A>& list) {
    return list.at(static_cast<std::size_t>(eng::Random::Range(0, SorvelLibrary::Detail::Count32(list))));
  }

  // Elements' text forms, each wrapped in `encapsulate` when it is not empty,
  // joined by `separator`. The separator goes in only once the text so far is
  // not empty, so leading elements without text get none.
  template <std::ranges::input_range R>
  static std::string ToOneLineString(R&& list, std::string_view separator = ", ", std::string_view encapsulate = "\"") {
    std::string buffer;
    for (auto&& element : list) {
      if (!buffer.empty()) buffer += separator;
      if (!encapsulate.empty()) buffer += encapsulate;
      buffer += SorvelLibrary::Detail::TextForm(element);
      if (!encapsulate.empty()) buffer += encapsulate;
    }
    return buffer;
  }

 private:
  template <class L>
  static void ShuffleWhole(L& list) {
    const int n = SorvelLibrary::Detail::Count32(list);
    for (int i = 0; i < n; ++i) {
      int j = eng::Random::Range(0, n);
      std::swap(list[i], list[j]);
    }
  }
};
