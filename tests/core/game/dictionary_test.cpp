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

class ObjMap : public SerializedDictionary<Ref<SceneObject>, int> {
  CG_RECORD(ObjMap)
 public:
  void setLists(std::vector<Ref<SceneObject>> k, std::vector<int> v) {
    keyData = std::move(k);
    valueData = std::move(v);
  }
};
CG_DEFINE_TYPE(ObjMap, void, "ObjMapTest") { ReflectLists(b); }

std::vector<std::pair<Key, int>> Entries(const TestMap& m) { return {m.begin(), m.end()}; }
}  // namespace

TEST(SerializedDictionary, RebuildRules) {
  struct Case {
    std::vector<Key> keys;
    std::vector<int> values;
    std::vector<std::pair<Key, int>> expect;
    bool throws;
  };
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
  Codec<TestMap>::write(m, j1, w);
  Codec<TestMap>::write(m, j2, w);
  EXPECT_EQ(j1.dump(), R"({"keyData":[2,0],"valueData":[5,6]})");
  EXPECT_EQ(j1, j2);
  TestMap back;
  ReadContext r;
  Codec<TestMap>::read(back, j1, r);
  EXPECT_EQ(Entries(back), Entries(m));
}

TEST(SerializedDictionary, NullObjectKeyStopsWithArgumentError) {
  Engine e;
  SceneObject* a = e.CreateObject("a");
  ObjMap m;
  m.setLists({Ref<SceneObject>(a), Ref<SceneObject>()}, {1, 2});
  EXPECT_THROW(m.OnAfterDeserialize(), std::invalid_argument);
  EXPECT_EQ(m.Count(), 1);
}
