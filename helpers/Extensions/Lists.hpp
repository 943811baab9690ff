#pragma once
// What the collection extensions work on, and the two random sources.
//
// An indexable list has get and set by index, a count and remove-at
// (std::vector, std::deque); an array is a fixed run of elements
// (std::span, std::array), and operations that build a new array return a
// std::vector. A "fresh generator" is a standard-library engine made and
// seeded independently at each call; the engine random is eng::Random, the
// one global sequence the rest of the game draws from.
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <string>

namespace SorvelLibrary::Detail {

template <class L>
concept IndexableList = requires(L& l, std::size_t i) {
  l[i];
  { l.size() } -> std::convertible_to<std::size_t>;
  l.erase(l.begin());
};

// The standard library generator the fresh-generator operations use.
using FreshEngine = std::mt19937_64;

// Seeded from the system's entropy source, so two calls share no state.
inline FreshEngine MakeFreshGenerator() {
  std::random_device rd;
  std::seed_seq seq{rd(), rd(), rd(), rd()};
  return FreshEngine(seq);
}

// Uniform in [0, n).
inline int NextIntBelow(FreshEngine& g, int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); }

// Uniform in [0, 1): 53 random bits, so 1 itself never comes out.
inline double NextDouble(FreshEngine& g) { return static_cast<double>(g() >> 11) * 0x1.0p-53; }

// The ordinary index error of a collection.
[[noreturn]] inline void ThrowIndex(long long index, std::size_t count) {
  throw std::out_of_range("Index was out of range: " + std::to_string(index) + " (count " + std::to_string(count) +
                          ")");
}

// Collection count as the 32-bit count the operations draw against.
template <class L>
int Count32(const L& l) {
  if (l.size() > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("collection too large");
  return static_cast<int>(l.size());
}

}  // namespace SorvelLibrary::Detail
