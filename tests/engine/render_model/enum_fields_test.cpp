// Enumeration fields of scene files take a value's name or one of its numbers;
// anything else is refused with the field's path and the allowed values.
#include <gtest/gtest.h>

#include <memory>

#include "engine/reflect/Reflect.hpp"
#include "engine/render/Light.hpp"
#include "engine/runtime/Engine.hpp"

namespace {

// The field is reached the way a loader reaches it: found by name in the type's field list, then
// read and written as JSON through the FieldBase interface, so the test never parses a value
// itself.
TEST(EnumFields, TakeANameOrAListedNumberAndRefuseTheRest) {
  eng::Engine e;
  std::unique_ptr<eng::Object> made(eng::Light::StaticType().create());
  auto* light = dynamic_cast<eng::Light*>(made.get());
  ASSERT_NE(light, nullptr);
  const eng::FieldBase* f = eng::Light::StaticType().findField("lightType");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->typeName(), "enum LightType");
  ASSERT_EQ(f->enumValues().size(), 3u);
  EXPECT_EQ(f->enumValues()[2], (std::pair<std::string, long long>{"Spot", 2}));
  struct Case {
    eng::Json value;
    bool ok;
    eng::LightType expect;
  } cases[] = {{"Spot", true, eng::LightType::Spot},
               {1, true, eng::LightType::Point},
               {"Directional", true, eng::LightType::Directional},
               {7, false, {}},
               {-1, false, {}},
               {"spot", false, {}},  // names are exact
               {1.5, false, {}},
               {eng::Json::array(), false, {}}};
  // The value is set back to Directional before each read, so a refused case that had already
  // written something would show up in the catch branch. The fraction 1.5 has to be refused, not
  // cut down to 1, which would be Point.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    light->lightType = eng::LightType::Directional;
    eng::ReadContext ctx;
    // The field doesn't know where it sits in a file. The path comes from this scope in the
    // context, and the error has to begin with it.
    eng::PathScope at(ctx, "objects[2].components[1].lightType");
    try {
      f->read(light, c.value, ctx);
      EXPECT_TRUE(c.ok);
      EXPECT_EQ(light->lightType, c.expect);
    } catch (const eng::LoadError& err) {
      EXPECT_FALSE(c.ok) << err.what();
      // dump() gives the value as JSON text, so the refused name appears with its quotes, "spot",
      // while 7 appears bare.
      EXPECT_EQ(std::string(err.what()), "objects[2].components[1].lightType: " + c.value.dump() +
                                             " is not a value of LightType: expected one of Directional (0), "
                                             "Point (1), Spot (2)");
      EXPECT_EQ(light->lightType, eng::LightType::Directional) << "a refused value changes nothing";
    }
  }
  // Written back as numbers: files stay as they were.
  light->lightType = eng::LightType::Spot;
  eng::Json out;
  eng::WriteContext wctx;
  f->write(light, out, wctx);
  EXPECT_EQ(out, eng::Json(2));
}

}  // namespace
