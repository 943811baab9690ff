/*
 * Calls JsonSerializer directly on small reflected types and checks what it accepts, what it
 * writes and how it reports errors. Types declared here cover number ranges, the enabled flag and
 * construction; RichSave from the save tests serves for nested paths and strings. Several tests
 * depend on an overwrite being all or nothing: after a failure the target still holds its earlier
 * values.
 */
#include "engine/storage/JsonSerializer.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/core/io/SaveTypes.hpp"

using eng::JsonSerializer;

namespace {

// Has a field for each of several number widths. It is a plain record, so WidthsAsset carries it
// and the tests wrap their JSON as {"w":{...}}.
struct Widths {
  CG_RECORD(Widths)
 public:
  int8_t i8 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  float f = 0;
  io_test::Slot e = io_test::Slot::A;
};
CG_DEFINE_TYPE(Widths, void, "JsonTestWidths") {
  b.field("i8", &Widths::i8);
  b.field("u16", &Widths::u16);
  b.field("i32", &Widths::i32);
  b.field("u32", &Widths::u32);
  b.field("i64", &Widths::i64);
  b.field("f", &Widths::f);
  b.field("e", &Widths::e);
}

class WidthsAsset : public eng::SettingsAsset {
  CG_OBJECT(WidthsAsset)
 public:
  Widths w;
};
CG_DEFINE_TYPE(WidthsAsset, eng::SettingsAsset, "JsonTestWidthsAsset") { b.field("w", &WidthsAsset::w); }

class Toggled : public eng::Behaviour {
  CG_OBJECT(Toggled)
 public:
  int disabled = 0;
  int speed = 1;
  // Counts the hook, so a test can tell a change made through the engine from a bare write to the
  // flag.
  void OnDisabled() override { ++disabled; }
};
CG_DEFINE_TYPE(Toggled, eng::Behaviour, "JsonTestToggled") { b.field("speed", &Toggled::speed); }

class Abstract : public eng::SettingsAsset {
  CG_OBJECT(Abstract)
 public:
  // The pure method makes this type impossible to construct, yet it can still be registered and
  // serve as a reflected base.
  virtual void Pure() = 0;
};
CG_DEFINE_TYPE(Abstract, eng::SettingsAsset, "JsonTestAbstract") {}
class Concrete : public Abstract {
  CG_OBJECT(Concrete)
 public:
  // Declaring this constructor removes the implicit default one, which is what makes the
  // serializer refuse the type.
  Concrete(int) {}
  void Pure() override {}
};
CG_DEFINE_TYPE(Concrete, Abstract, "JsonTestConcrete") {}

}  // namespace

// Numbers that the field cannot hold fail instead of wrapping around.
TEST(JsonSerializer, NumbersOutsideAFieldsRangeFail) {
  struct Case {
    const char* json;
    bool ok;
  };
  // Many cases sit at an edge: i8 takes -128 but not -129, u16 takes 65535 but not 65536. Floats
  // fail above about 3.4e38. The enumeration is limited by 32 bits and not by its named values, so
  // 2147483647 is accepted.
  const Case cases[] = {
      {R"({"i8":-128,"u16":65535,"i32":-2147483648,"u32":4294967295,"i64":-9223372036854775808})", true},
      {R"({"i8":128})", false},
      {R"({"i8":-129})", false},
      {R"({"u16":-1})", false},
      {R"({"u16":65536})", false},
      {R"({"i32":2147483648})", false},
      {R"({"u32":-1})", false},
      {R"({"u32":4294967296})", false},
      {R"({"i64":9223372036854775808})", false},
      {R"({"f":3.4028234e38})", true},
      {R"({"f":1e39})", false},
      {R"({"f":-1e300})", false},
      {R"({"f":1e-50})", true},  // underflows to zero: representable closely enough
      {R"({"e":2147483647})", true},
      {R"({"e":2147483648})", false},
  };
  for (const Case& c : cases) {
    WidthsAsset a;
    // A marker for failing cases. If 128 wrapped around, i8 would read -128, and a partial
    // overwrite would show here too.
    a.w.i8 = 7;
    auto r = JsonSerializer::FromJsonOverwrite(std::string(R"({"w":)") + c.json + "}", a);
    EXPECT_EQ(static_cast<bool>(r), c.ok) << c.json << (r ? "" : ": " + r.error().text);
    if (!c.ok) {
      EXPECT_EQ(a.w.i8, 7) << c.json;
    }
  }
  WidthsAsset a;
  // The table above checks acceptance only; this confirms that the extreme values arrive
  // unchanged.
  ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(R"({"w":{"u32":4294967295,"i64":-9223372036854775808}})", a));
  EXPECT_EQ(a.w.u32, 4294967295u);
  EXPECT_EQ(a.w.i64, INT64_MIN);
}

TEST(JsonSerializer, ErrorsNameTheJsonPath) {
  io_test::RichSave r;
  auto bad = JsonSerializer::FromJsonOverwrite(R"({"inner":{"list":[1,"2"]}})", r);
  ASSERT_FALSE(bad);
  // The path joins field names with dots and counts list elements from zero, so the bad second
  // element is [1].
  EXPECT_NE(bad.error().text.find("inner.list[1]"), std::string::npos) << bad.error().text;
}

// A behaviour's enabled flag changes through the engine, which runs its hooks.
TEST(JsonSerializer, OverwritingABehavioursEnabledFlagRunsItsHooks) {
  eng::Engine e;
  auto* t = e.CreateObject("T")->AddComponent<Toggled>();
  const std::string json = JsonSerializer::ToJson(*t).value();
  EXPECT_EQ(json, R"({"enabled":true,"speed":1})");
  ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(R"({"enabled":false,"speed":4})", *t));
  EXPECT_FALSE(t->enabled());
  // Exactly one call: the change from enabled to disabled ran the hook once.
  EXPECT_EQ(t->disabled, 1);
  EXPECT_EQ(t->speed, 4);
}

TEST(JsonSerializer, TypesWithoutADefaultConstructorAreRefused) {
  Concrete c(1);
  // The empty object has nothing to overwrite, so the refusal can come only from the type.
  auto r = JsonSerializer::FromJsonOverwrite("{}", c);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("JsonTestConcrete"), std::string::npos) << r.error().text;
}

TEST(JsonSerializer, InvalidUtf8InAStringFailsToWrite) {
  io_test::RichSave r;
  // The byte 0xff cannot occur in UTF-8, so writing must fail rather than produce text that is not
  // JSON.
  r.title = "\xff";
  auto j = JsonSerializer::ToJson(r);
  ASSERT_FALSE(j);
  EXPECT_NE(j.error().text.find("UTF-8"), std::string::npos) << j.error().text;
}
