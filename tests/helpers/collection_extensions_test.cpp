// Collection extensions: shuffles, random picks, removal, printing, searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <deque>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/scene/SceneObject.hpp"
#include "helpers/Extensions/LINQExtensions.hpp"
#include "helpers/Extensions/LayerMaskExtensions.hpp"
#include "helpers/Extensions/ShuffleListExtensions.hpp"
#include "helpers/Extensions/VectorExtensions.hpp"
#include "helpers/Helpers/ArrayHelper.hpp"
#include "helpers/Helpers/DictionaryHelper.hpp"

namespace {

// Also serves as the expected sorted order, because the result is already ascending: Iota(4) is
// {0, 1, 2, 3} and Iota(0) is empty. n must not be negative, since the cast would turn it into a
// huge size.
std::vector<int> Iota(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// The next engine-random integer after `draws` draws from a fresh seed.
int DrawAfter(int seed, int draws) {
  // Reseeds the one shared engine generator, so a caller has to take its own next draw before
  // calling this.
  eng::Random::InitState(seed);
  // The thrown-away draws use the bounds 0 and 1000 even where the code under test used others.
  // The comparison therefore relies on one integer draw advancing the generator equally for any
  // bounds.
  for (int i = 0; i < draws; ++i) eng::Random::Range(0, 1000);
  return eng::Random::Range(0, 1000);
}

// Seeds the engine generator, shuffles, then looks at the next engine draw: if the shuffle had
// used the engine generator, that draw would no longer be the first one after seed 7.
TEST(Shuffles, FreshGeneratorShufflesKeepTheElementsAndLeaveTheEngineRandomAlone) {
  struct Case {
    const char* name;
    int n;
    void (*shuffle)(std::vector<int>&);
  };
  // The std::span argument selects the array overload, while the bare vector selects the list one.
  // Sizes 0 and 1 are edge cases with nothing to swap.
  const Case cases[] = {
      {"list, backward", 0, [](std::vector<int>& v) { ShuffleListExtensions::Shuffle(v); }},
      {"list, backward", 1, [](std::vector<int>& v) { ShuffleListExtensions::Shuffle(v); }},
      {"list, backward", 200, [](std::vector<int>& v) { ShuffleListExtensions::Shuffle(v); }},
      {"array, forward", 1, [](std::vector<int>& v) { ShuffleListExtensions::Shuffle(std::span<int>(v)); }},
      {"array, forward", 200, [](std::vector<int>& v) { ShuffleListExtensions::Shuffle(std::span<int>(v)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(c.n));
    std::vector<int> v = Iota(c.n);
    eng::Random::InitState(7);
    c.shuffle(v);
    // Taken before DrawAfter runs, because that helper reseeds the same generator and would wipe
    // out the state being measured.
    const int next = eng::Random::Range(0, 1000);
    EXPECT_EQ(next, DrawAfter(7, 0)) << "the fresh generator must not draw from the engine random";
    // Sorts a copy, since the shuffled order in v is still needed for the comparisons below.
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Iota(c.n));
    // Order is checked only at 200 elements. A single element can come back in just one order,
    // while 200 elements return to their starting order with a chance of 1 in 200!, which is
    // negligible.
    if (c.n == 200) {
      std::vector<int> again = Iota(c.n);
      c.shuffle(again);
      EXPECT_NE(v, Iota(c.n));
      EXPECT_NE(again, v) << "two calls must not share one seed";
    }
  }
}

// A deque is not contiguous, so no std::span can view it, and a std::array has a fixed size. Both
// must still compile and keep their elements.
TEST(Shuffles, ListShuffleWorksOnADequeAndAnArrayOnAStdArray) {
  std::deque<int> d = {1, 2, 3, 4, 5, 6, 7, 8};
  ShuffleListExtensions::Shuffle(d);
  std::array<int, 8> a = {1, 2, 3, 4, 5, 6, 7, 8};
  ShuffleListExtensions::Shuffle(a);
  std::sort(d.begin(), d.end());
  std::sort(a.begin(), a.end());
  // The two containers started with the same eight values, so once sorted they must match each
  // other. They are copied into vectors because a deque and an array have no common operator==.
  EXPECT_EQ(std::vector<int>(d.begin(), d.end()), std::vector<int>(a.begin(), a.end()));
}

// vector<bool> hands out proxies: a swap through `auto` copies the proxy, not the bit.
TEST(Shuffles, BoolVectorsKeepTheirCountAndRemoveRandomReturnsTheDrawnBit) {
  for (int seed = 0; seed < 20; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<bool> bits(64, false);
    // Sets bits 0, 3, 6 and so on up to 63, which makes 22 of the 64 true. A swap that duplicated
    // or lost a bit would change that count.
    for (int i = 0; i < 64; i += 3) bits[static_cast<size_t>(i)] = true;
    const auto trues = std::count(bits.begin(), bits.end(), true);
    ShuffleListExtensions::Shuffle(bits);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), true), trues);

    eng::Random::InitState(seed);
    // Finds the index RemoveRandom is going to draw; seeding again below makes it repeat the same
    // draw. The shuffle has to come first, because the expected bit is read at its final position.
    const int at = eng::Random::Range(0, 64);
    // Declared bool rather than auto: auto would keep a proxy into bits, and the removal would
    // change what it refers to.
    const bool expected = bits[static_cast<size_t>(at)];
    eng::Random::InitState(seed);
    EXPECT_EQ(ShuffleListExtensions::RemoveRandom(bits), expected);
    EXPECT_EQ(bits.size(), 63u);
  }
}

// Rebuilds the expected permutation by hand from the same seed, then requires both overloads to
// match it exactly. A shuffle that narrowed its range at each step would also keep the elements,
// but would give another order.
TEST(Shuffles, EngineRandomShuffleDrawsNTimesFromTheWholeRange) {
  for (bool asArray : {false, true}) {
    SCOPED_TRACE(asArray ? "array" : "standard list");
    const int n = 9;
    // The expected order: swap i with a draw from [0, n), for every i.
    eng::Random::InitState(42);
    std::vector<int> expected = Iota(n);
    // The draw may equal i, in which case the element stays where it is. Every i costs one draw,
    // the last one included, so nine elements use nine draws.
    for (int i = 0; i < n; ++i) std::swap(expected[static_cast<size_t>(i)], expected[static_cast<size_t>(eng::Random::Range(0, n))]);
    eng::Random::InitState(42);
    std::vector<int> v = Iota(n);
    if (asArray)
      LINQExtensions::Shuffle(std::span<int>(v));
    else
      LINQExtensions::Shuffle(v);
    EXPECT_EQ(v, expected);
    const int next = eng::Random::Range(0, 1000);
    // DrawAfter skips nine draws and returns the tenth. It equals next only if the shuffle used
    // nine as well.
    EXPECT_EQ(next, DrawAfter(42, n)) << "exactly n draws";
  }
}

TEST(RandomPicks, FollowTheEngineRandomSequence) {
  std::vector<int> list = {10, 11, 12, 13, 14, 15, 16};
  std::array<int, 7> arr = {10, 11, 12, 13, 14, 15, 16};
  eng::Random::InitState(3);
  std::vector<int> direct;
  // Each element is 10 plus its index, so a draw of 3 stands for the value 13 and the expected
  // picks can be computed without touching a container.
  for (int i = 0; i < 20; ++i) direct.push_back(10 + eng::Random::Range(0, 7));
  // Every pick takes both containers and ignores one of them. That way no lambda needs a capture,
  // and each converts to the same plain function pointer type.
  struct Case {
    const char* name;
    int (*pick)(std::vector<int>&, std::array<int, 7>&);
  };
  const Case cases[] = {
      {"RandomItem list", [](std::vector<int>& l, std::array<int, 7>&) { return ShuffleListExtensions::RandomItem(l); }},
      {"RandomItem array", [](std::vector<int>&, std::array<int, 7>& a) { return ShuffleListExtensions::RandomItem(a); }},
      {"RandomElement list", [](std::vector<int>& l, std::array<int, 7>&) { return LINQExtensions::RandomElement(l); }},
      {"RandomElement array", [](std::vector<int>&, std::array<int, 7>& a) { return LINQExtensions::RandomElement(a); }},
      {"ArrayHelper.GetRandom",
       [](std::vector<int>&, std::array<int, 7>& a) { return SorvelLibrary::Helpers::ArrayHelper::GetRandom(std::span<int>(a)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case restarts the sequence from seed 3, so all of them are held to the same twenty
    // values, one draw over [0, 7) per pick.
    eng::Random::InitState(3);
    std::vector<int> got;
    for (int i = 0; i < 20; ++i) got.push_back(c.pick(list, arr));
    EXPECT_EQ(got, direct);
  }
}

TEST(RandomPicks, RemoveRandomTakesTheDrawnElementOut) {
  eng::Random::InitState(11);
  // Predicts the index: the same seed and the same range of five elements make RemoveRandom draw
  // this value again.
  const int at = eng::Random::Range(0, 5);
  std::vector<char> list = {'a', 'b', 'c', 'd', 'e'};
  std::vector<char> rest = list;
  rest.erase(rest.begin() + at);
  eng::Random::InitState(11);
  // The literal holds the same letters as the list and is not affected by the removal, so indexing
  // it still gives the element that was taken out.
  EXPECT_EQ(ShuffleListExtensions::RemoveRandom(list), "abcde"[at]);
  EXPECT_EQ(list, rest);

  eng::Random::InitState(11);
  const std::array<char, 5> arr = {'a', 'b', 'c', 'd', 'e'};
  // A std::array cannot shrink, so this overload returns the remaining elements together with the
  // removed one and leaves its argument alone.
  auto [smaller, item] = ShuffleListExtensions::RemoveRandom(arr);
  EXPECT_EQ(item, "abcde"[at]);
  EXPECT_EQ(smaller, rest);
  EXPECT_EQ(arr[static_cast<size_t>(at)], "abcde"[at]) << "the source array is unchanged";

  // With one element the only possible index is 0, so the outcome does not depend on the seed and
  // none is set.
  const std::array<int, 1> seven = {7};
  auto [empty, last] = ShuffleListExtensions::RemoveRandom(seven);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(last, 7);
}

TEST(RandomPicks, EmptyCollectionsThrowTheirErrors) {
  struct Case {
    const char* name;
    void (*call)();
    const char* message;  // null: any index error
  };
  const Case cases[] = {
      {"RandomItem list", [] { std::vector<int> v; ShuffleListExtensions::RandomItem(v); },
       "Cannot select a random item from an empty list"},
      {"RandomItem array", [] { std::vector<int> v; ShuffleListExtensions::RandomItem(std::span<int>(v)); },
       "Cannot select a random item from an empty list"},
      {"RemoveRandom list", [] { std::deque<int> v; ShuffleListExtensions::RemoveRandom(v); },
       "Cannot remove a random item from an empty list"},
      {"RemoveRandom array", [] { std::array<int, 0> v{}; ShuffleListExtensions::RemoveRandom(v); },
       "Cannot remove a random item from an empty list"},
      {"RandomElement list", [] { std::vector<int> v; LINQExtensions::RandomElement(v); }, nullptr},
      {"RandomElement array", [] { std::vector<int> v; LINQExtensions::RandomElement(std::span<int>(v)); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A try block is used instead of EXPECT_THROW because the message has to be read as well. An
    // exception of another type is not caught here and fails the test.
    try {
      c.call();
      // Reached only if the call returned normally. It records a failure and lets the loop go on
      // to the next case.
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

TEST(RemoveAt, BuildsANewArrayWithoutThatPositionAndRejectsBadIndexes) {
  const std::vector<std::string> abc = {"a", "b", "c"};
  struct Case {
    int index;
    std::vector<std::string> expected;  // empty: an error
  };
  // Covers the first, middle and last positions, then the nearest index outside each end: -1 and
  // 3.
  const Case cases[] = {{0, {"b", "c"}}, {1, {"a", "c"}}, {2, {"a", "b"}}, {-1, {}}, {3, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // An empty list can stand for an error because removing one of three elements leaves two,
    // never none.
    if (c.expected.empty()) {
      EXPECT_THROW(ShuffleListExtensions::RemoveAt(abc, c.index), std::out_of_range);
    } else {
      EXPECT_EQ(ShuffleListExtensions::RemoveAt(abc, c.index), c.expected);
    }
    EXPECT_EQ(abc.size(), 3u) << "the source is unchanged";
  }
  // An empty source is reported as length_error, not out_of_range, although index 0 is outside it
  // too. Neither type derives from the other, so the check tells them apart.
  EXPECT_THROW(ShuffleListExtensions::RemoveAt(std::vector<int>{}, 0), std::length_error);
  // Removing the only element is valid and gives an empty result. The table cannot hold this case,
  // since it reads an empty result as an error.
  EXPECT_TRUE(ShuffleListExtensions::RemoveAt(std::vector<int>{5}, 0).empty());
}

TEST(Printing, PrintWritesOneInformationLine) {
  // Has to exist before the first Print, so that all four lines are captured.
  eng::LogCapture log;
  ShuffleListExtensions::Print(std::vector<int>{1, 2, 3});
  ShuffleListExtensions::Print(std::vector<int>{});
  std::string a = "a", c = "c";
  // A null pointer prints as empty text but keeps its place, which gives the two separators in a
  // row in "[a, , c]".
  std::array<const std::string*, 3> withNull = {&a, nullptr, &c};
  ShuffleListExtensions::Print(withNull);
  // The temporary vector lives until the end of the full statement, so the span stays valid for
  // the whole call.
  SorvelLibrary::Helpers::ArrayHelper::Print(std::span<const double>(std::vector<double>{0.5, 2}));
  // ASSERT stops the test here if a line is missing; the indexing below would otherwise run past
  // the end.
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[0].text, "[1, 2, 3]");
  EXPECT_EQ(log.lines()[1].text, "[]");
  EXPECT_EQ(log.lines()[2].text, "[a, , c]");
  EXPECT_EQ(log.lines()[3].text, "[0.5, 2]");
  for (auto& l : log.lines()) EXPECT_EQ(l.level, eng::LogLevel::Info);
}

// The separator depends on whether any text has been written so far, not on the item's position.
// For "", "", "b", "c" with "-", the buffer is still empty when "b" arrives, so only "c" gets a
// separator and the result is "b-c".
TEST(Printing, ToOneLineStringPutsTheSeparatorByTheBuffer) {
  struct Case {
    std::vector<std::string> items;
    const char* separator;
    const char* encapsulate;
    const char* expected;
  };
  const Case cases[] = {
      {{"a", "b"}, ", ", "\"", "\"a\", \"b\""},
      {{"a", "b"}, "-", "", "a-b"},
      {{"", "b"}, "", "", "b"},
      {{"", "", "b", "c"}, "-", "", "b-c"},  // no text yet: no separator
      {{"", "b"}, "-", "'", "''-'b'"},        // the quotes are text
      {{}, ", ", "\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(LINQExtensions::ToOneLineString(c.items, c.separator, c.encapsulate), c.expected);
  }
  // With both arguments left out, the separator is a comma and a space, items are wrapped in
  // double quotes, and the integers are turned into text.
  EXPECT_EQ(LINQExtensions::ToOneLineString(std::vector<int>{1, 2}), "\"1\", \"2\"");
}

TEST(Searches, FirstByGeneratedValueKeepsTheEarliestSmallest) {
  struct Item {
    int id, value;
  };
  // Items 1 and 2 tie at the smallest value, 1. Item 1 must win, so a later equal value may not
  // replace the one already held.
  const std::vector<Item> items = {{0, 3}, {1, 1}, {2, 1}};
  auto value = [](const Item& i) { return i.value; };
  auto best = LINQExtensions::FirstByGeneratedValue(items, value);
  ASSERT_TRUE(best);
  EXPECT_EQ(best->id, 1);
  // The filter receives the generated value, not the item. Rejecting every value gives the same
  // empty result as an empty list.
  EXPECT_FALSE(LINQExtensions::FirstByGeneratedValue(items, value, [](const int&) { return false; }));
  EXPECT_FALSE(LINQExtensions::FirstByGeneratedValue(std::vector<Item>{}, value));
  // Drops the two items of value 1, which leaves item 0 with value 3 although it is the largest.
  auto big = LINQExtensions::FirstByGeneratedValue(items, value, [](const int& v) { return v > 1; });
  ASSERT_TRUE(big);
  EXPECT_EQ(big->id, 0);
  // An error from the converter reaches the caller.
  EXPECT_THROW(LINQExtensions::FirstByGeneratedValue(items, [](const Item&) -> int { throw std::runtime_error("x"); }),
               std::runtime_error);
}

TEST(Searches, NearestUsesTheDistanceBandOnlyWhenItIsNotTheDefault) {
  eng::Engine e;
  std::vector<eng::Transform*> ts;
  for (float x : {2.5f, 2.0f, 1.0f}) {
    auto* o = e.CreateObject("at " + std::to_string(x));
    o->transform().setPosition({x, 0, 0});
    ts.push_back(&o->transform());
  }
  // Under a moved parent the world position counts, not the local one.
  auto* parent = e.CreateObject("parent");
  parent->transform().setPosition({10, 0, 0});
  ts[2]->SetParent(&parent->transform());
  // Set after parenting, so the world x is 1 whatever SetParent did to it. The local x is then 1 -
  // 10 = -9, and a search by local position would not choose this object first.
  ts[2]->setPosition({1, 0, 0});
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float min, max;
    int expected;  // index into ts, -1: none
  };
  // Both bounds are inclusive: a maximum of 2 accepts the object at 2, and a minimum of 2.5
  // accepts the one at 2.5. The minimum -1.5 acts like 1.5; compared by sign it would let in the
  // object at distance 1, index 2.
  const Case cases[] = {
      {0, inf, 2}, {1.5f, 2, 1}, {-1.5f, 2, 1}, {2.1f, 2.4f, -1}, {2.5f, inf, 0}, {0, 0.5f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    eng::Transform* got = LINQExtensions::Nearest(ts, {0, 0, 0}, c.min, c.max);
    EXPECT_EQ(got, c.expected < 0 ? nullptr : ts[static_cast<size_t>(c.expected)]);
  }
  EXPECT_EQ(LINQExtensions::Nearest(std::vector<eng::Transform*>{}, {0, 0, 0}), nullptr);
  // A distance that fails every comparison (NaN) shows whether a test ran: with
  // the default bounds there is none, so the first element is simply taken.
  auto* lost = e.CreateObject("nowhere");
  lost->transform().setPosition({std::nanf(""), 0, 0});
  std::vector<eng::Transform*> withLost = {&lost->transform(), ts[1]};
  // The second element cannot displace the first, because 2 < NaN is false.
  EXPECT_EQ(LINQExtensions::Nearest(withLost, {0, 0, 0}), &lost->transform());
  // Explicit bounds switch the band test on. NaN fails it, so the object at distance 2 is
  // returned.
  EXPECT_EQ(LINQExtensions::Nearest(withLost, {0, 0, 0}, 0, 100), ts[1]);
}

TEST(LayerMasks, ContainsTakesTheShiftModulo32) {
  const int mask = (1 << 0) | (1 << 3);
  struct Case {
    int layer;
    bool expected;
  };
  // Only the low five bits of the layer count: 35 - 32 = 3 and -29 + 32 = 3 both reach bit 3,
  // while 32 reaches bit 0.
  for (const Case& c : {Case{3, true}, Case{4, false}, Case{35, true}, Case{32, true}, Case{0, true}, Case{31, false},
                        Case{-29, true}}) {
    SCOPED_TRACE(c.layer);
    EXPECT_EQ(LayerMaskExtensions::Contains(mask, c.layer), c.expected);
    EXPECT_EQ(LayerMaskExtensions::Contains(eng::LayerMask{mask}, c.layer), c.expected);
  }
  // A mask of -1 has all 32 bits set, so this also covers the sign bit, layer 31.
  EXPECT_TRUE(LayerMaskExtensions::Contains(-1, 31));
}

TEST(Vectors, RandomVector3DrawsXYZInOrderAndIgnoresTheVector) {
  eng::Random::InitState(5);
  // Declarators in one statement are initialised from left to right, which fixes the draw order x,
  // y, z. The y range is only zero, yet its draw is still needed to bring the generator to the
  // right state for z.
  const float x = eng::Random::Range(-1.f, 1.f), y = eng::Random::Range(-0.f, 0.f), z = eng::Random::Range(-3.f, 3.f);
  eng::Random::InitState(5);
  // The vector of nines must leave no trace: the results lie within 1, 0 and 3 of zero, not of
  // nine.
  eng::Vector3 v = VectorExtensions::RandomVector3({9, 9, 9}, 1, 0, 3);
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.z, z);
  (void)y;
  eng::Random::InitState(6);
  const float a = eng::Random::Range(1.f, 2.f), b = eng::Random::Range(3.f, 4.f), c = eng::Random::Range(5.f, 6.f);
  eng::Random::InitState(6);
  // This overload takes a minimum and a maximum per axis, in the order x, y, z.
  eng::Vector3 w = VectorExtensions::RandomVector3({}, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(w.x, a);
  EXPECT_EQ(w.y, b);
  EXPECT_EQ(w.z, c);
}

TEST(ArrayHelpers, ShuffleReturnsAShuffledCopy) {
  const std::vector<int> src = Iota(50);
  // The span has const elements, so the shuffle cannot work in place and has to return its own
  // container.
  auto out = SorvelLibrary::Helpers::ArrayHelper::Shuffle(std::span<const int>(src));
  EXPECT_EQ(src, Iota(50));
  std::sort(out.begin(), out.end());
  EXPECT_EQ(out, src);
  [[maybe_unused]] SorvelLibrary::Helpers::ArrayHelper helper;
  [[maybe_unused]] SorvelLibrary::Helpers::DictionaryHelper dict;
}

}  // namespace
