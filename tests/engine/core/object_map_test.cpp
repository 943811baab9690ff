// The flat object map behind the creation passes' freed sets: it must
// agree with a node map through growth, replacement and absent keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>

#include "engine/identity/ObjectMap.hpp"

using namespace eng;

namespace {
// Keys are never dereferenced: addresses spaced like heap blocks or pages.
const Object* Key(uintptr_t i, uintptr_t stride) { return reinterpret_cast<const Object*>(0x10000 + i * stride); }
Object* Value(uintptr_t i) { return reinterpret_cast<Object*>(0x900000 + i * 8); }
}  // namespace

TEST(ObjectMap, AgreesWithANodeMapThroughGrowthAndReplacement) {
  for (uintptr_t stride : {uintptr_t{16}, uintptr_t{48}, uintptr_t{4096}}) {
    for (bool reserved : {false, true}) {
      SCOPED_TRACE(testing::Message() << "stride " << stride << (reserved ? ", reserved" : ""));
      ObjectMap m;
      std::unordered_map<const Object*, Object*> ref;
      const uintptr_t n = 5000;
      if (reserved) m.reserve(n);
      for (uintptr_t i = 0; i < n; ++i) {
        m.set(Key(i, stride), Value(i));
        ref[Key(i, stride)] = Value(i);
      }
      for (uintptr_t i = 0; i < n; i += 3) {  // replacing keeps the count
        m.set(Key(i, stride), Value(i + n));
        ref[Key(i, stride)] = Value(i + n);
      }
      EXPECT_EQ(m.size(), ref.size());
      for (auto& [k, v] : ref) ASSERT_EQ(m.find(k), v);
      for (uintptr_t i = n; i < n + 200; ++i) EXPECT_FALSE(m.contains(Key(i, stride)));
      EXPECT_EQ(m.find(nullptr), nullptr);
    }
  }
}

TEST(ObjectMap, EmptyAndClearedFindNothing) {
  ObjectMap m;
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.find(Key(1, 16)), nullptr);
  m.set(Key(1, 16), Value(1));
  EXPECT_EQ(m.find(Key(1, 16)), Value(1));
  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.find(Key(1, 16)), nullptr);
  m.set(Key(2, 16), Value(2));  // usable again after clear
  EXPECT_EQ(m.find(Key(2, 16)), Value(2));
}
