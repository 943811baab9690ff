/*
 * Checks a map that is stored as two parallel lists, keys and values, and rebuilt from them by
 * OnAfterDeserialize. One small map has enum keys and one has object references, and both let a
 * test fill in lists that do not match. Some tests call the rebuild directly and expect standard
 * exceptions. Others go through Codec, where a failure becomes a LoadError with a path, or is
 * passed to a callback if one is set.
 */
#include <gtest/gtest.h>

#include "core/SerializedDictionary.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"

using namespace eng;

namespace {
enum class Key { A, B, C };
class TestMap : public SerializedDictionary<Key, int> {
  CG_RECORD(TestMap)
 public:
  void setLists(std::vector<Key> k, std::vector<int> v) {
    keyData = std::move(k);
    valueData = std::move(v);
  }
  size_t storedKeys() const { return keyData.size(); }
};
CG_DEFINE_TYPE(TestMap, void, "TestMap") { ReflectLists(b); }

// Unlike an enum key, an object reference can be null, which the rebuild refuses.
class ObjMap : public SerializedDictionary<Ref<SceneObject>, int> {
  CG_RECORD(ObjMap)
 public:
  void setLists(std::vector<Ref<SceneObject>> k, std::vector<int> v) {
    keyData = std::move(k);
    valueData = std::move(v);
  }
};
CG_DEFINE_TYPE(ObjMap, void, "ObjMapTest") { ReflectLists(b); }

// Copied in iteration order, so comparisons cover the order of the entries as well as their
// content.
std::vector<std::pair<Key, int>> Entries(const TestMap& m) { return {m.begin(), m.end()}; }
}  // namespace

TEST(SerializedDictionary, RebuildRules) {
  struct Case {
    std::vector<Key> keys;
    std::vector<int> values;
    std::vector<std::pair<Key, int>> expect;
    bool throws;
  };
  // For keys A, B, A with values 1, 2, 3 the last value wins, but A keeps its first place. A
  // surplus value is ignored; a surplus key throws after the complete pairs have been stored.
  std::vector<Case> cases = {
      {{}, {}, {}, false},
      {{Key::A, Key::B, Key::A}, {1, 2, 3}, {{Key::A, 3}, {Key::B, 2}}, false},
      {{Key::A}, {1, 2}, {{Key::A, 1}}, false},
      {{Key::A, Key::B}, {1}, {{Key::A, 1}}, true},
  };
  for (auto& c : cases) {
    TestMap m;
    m.setLists(c.keys, c.values);
    if (c.throws)
      EXPECT_THROW(m.OnAfterDeserialize(), std::out_of_range);
    else
      m.OnAfterDeserialize();
    EXPECT_EQ(Entries(m), c.expect);
  }
}

TEST(SerializedDictionary, StoresTwoListsAndStoringTwiceIsStable) {
  TestMap m;
  m.Set(Key::C, 5);
  m.Set(Key::A, 6);
  WriteContext w;
  Json j1, j2;
  // Enum keys are written as numbers in insertion order, C as 2 before A as 0. The second write
  // must refill the lists, since appending would double them.
  Codec<TestMap>::write(m, j1, w);
  Codec<TestMap>::write(m, j2, w);
  EXPECT_EQ(j1.dump(), R"({"keyData":[2,0],"valueData":[5,6]})");
  EXPECT_EQ(j1, j2);
  TestMap back;
  ReadContext r;
  Codec<TestMap>::read(back, j1, r);
  EXPECT_EQ(Entries(back), Entries(m));
}

// The value is read before the key is checked: a null key that also lacks
// its value is an index error.
TEST(SerializedDictionary, NullObjectKeyStopsWithArgumentErrorUnlessItsValueIsMissing) {
  Engine e;
  Ref<SceneObject> a = e.CreateObject("a");
  struct Case {
    std::vector<int> values;
    bool indexError;
  };
  for (const Case& c : {Case{{1, 2}, false}, Case{{1}, true}}) {
    ObjMap m;
    m.setLists({a, Ref<SceneObject>()}, c.values);
    if (c.indexError)
      EXPECT_THROW(m.OnAfterDeserialize(), std::out_of_range);
    else
      EXPECT_THROW(m.OnAfterDeserialize(), std::invalid_argument);
    EXPECT_EQ(m.Count(), 1) << "the entries before the failure stay";
  }
}

// Read as a stored field: the error names the list, and a reader that keeps
// partial maps gets it reported instead of thrown.
TEST(SerializedDictionary, ReadErrorNamesTheListAndMayKeepThePartialMap) {
  Engine e;
  struct Case {
    const char* json;
    bool objectKeys;
    const char* path;
    int kept;
  };
  // In the first row key 0 gets 5 and key 1 finds no value, so one entry stays and the value list
  // is named. In the last row id 7 resolves to an object and the null at index 1 is the failure.
  const Case cases[] = {
      {R"({"keyData": [0, 1], "valueData": [5]})", false, "table.valueData", 1},
      {R"({"keyData": [0, 1, 2], "valueData": []})", false, "table.valueData", 0},
      {R"({"keyData": [7, null], "valueData": [1, 2]})", true, "table.keyData[1]", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Json in = Json::parse(c.json);
    auto read = [&](auto& map, ReadContext& ctx) {
      PathScope p(ctx, "table");
      Codec<std::remove_reference_t<decltype(map)>>::read(map, in, ctx);
    };
    auto check = [&](auto& map) {
      ReadContext strict;
      strict.idToObject[7] = e.CreateObject("seven");
      try {
        read(map, strict);
        ADD_FAILURE() << "no error";
      } catch (const LoadError& err) {
        EXPECT_EQ(err.path, c.path);
      }

      ReadContext keeping;
      keeping.idToObject[7] = strict.idToObject[7];
      std::vector<std::string> reported;
      // Setting this callback is what turns the exception into a report.
      keeping.afterLoadFailed = [&](const LoadError& err) { reported.push_back(err.path); };
      read(map, keeping);
      EXPECT_EQ(reported, std::vector<std::string>{c.path});
      EXPECT_EQ(map.Count(), c.kept) << "partial map kept";
    };
    if (c.objectKeys) {
      ObjMap m;
      check(m);
    } else {
      TestMap m;
      check(m);
    }
  }
}
