// docs/COMPONENTS.md is what `colorgame --list-components` prints, and the
// list names every enumeration's values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/runner/ComponentReference.hpp"
#include "tests/app/InProcessRun.hpp"

namespace {

// Runs colorgame inside the test process and returns what it printed; one test compares that text
// with the checked-in page, the other parses it as JSON. A non-zero exit is recorded without
// stopping, so the caller still goes on with whatever output came back.
std::string ColorgameOut(const std::vector<std::string>& args) {
  apptest::RunResult r = apptest::Colorgame(args);
  EXPECT_EQ(r.code, 0) << r.err;
  return r.out;
}

TEST(ComponentReference, TheCheckedInPageIsCurrent) {
  std::ifstream in(std::filesystem::path(CG_SOURCE_DIR) / "docs/COMPONENTS.md");
  std::stringstream page;
  page << in.rdbuf();
  // The match is exact, down to the last newline; EXPECT_TRUE keeps a failure from dumping both
  // texts.
  EXPECT_TRUE(page.str() == ColorgameOut({"--list-components"}))
      << "docs/COMPONENTS.md is stale; from the repository's root: build/default/app/colorgame --list-components > "
         "docs/COMPONENTS.md";
}

TEST(ComponentReference, JsonListsFieldsWithTypesDefaultsAndEnumerationValues) {
  nlohmann::json all = nlohmann::json::parse(ColorgameOut({"--list-components", "--json"}));
  ASSERT_TRUE(all.is_array());
  // Points into `all`, which must stay unmodified while this is used.
  const nlohmann::json* light = nullptr;
  for (const auto& t : all) {
    if (t["name"] == "Light") light = &t;
    for (const auto& f : t["fields"]) {
      const std::string type = f["type"];
      EXPECT_NE(type, "value") << t["name"] << "." << f["name"] << ": its codec names no type";
      // A new enumeration field needs CG_ENUM_NAMES beside its enumeration.
      EXPECT_NE(type, "enum (a number)") << t["name"] << "." << f["name"] << " has no value names";
    }
  }
  ASSERT_NE(light, nullptr);
  // Without this flag a missing lightType would skip the checks below and pass.
  bool found = false;
  for (const auto& f : (*light)["fields"])
    if (f["name"] == "lightType") {
      found = true;
      EXPECT_EQ(f["type"], "enum LightType");
      // Pairs led by strings become a JSON object, name to number, so the default 1 below is
      // Point.
      EXPECT_EQ(f["values"], (nlohmann::json{{"Directional", 0}, {"Point", 1}, {"Spot", 2}}));
      EXPECT_EQ(f["default"], 1);
    }
  EXPECT_TRUE(found);
}

}  // namespace
