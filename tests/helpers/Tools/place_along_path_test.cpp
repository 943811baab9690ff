// PlaceAlongPath: copies land where the path's own sampling says (straight
// and curved, open and closed, filled or counted), carry the path's turn and
// the template's, are not saved; bad fields and the object budget fail with
// the object and the field named, and make nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "helpers/Tools/Path/BezierPath.hpp"
#include "helpers/Tools/Path/PlaceAlongPath.hpp"

namespace fs = std::filesystem;
using eng::Quaternion;
using eng::Vector3;
using SorvelLibrary::Tools::Paths::BezierPath;
using End = SorvelLibrary::Tools::Paths::EndOfPathInstruction;

namespace {

// From (0,0,0) to (6,0,8): length 10, handles at thirds.
const char* kStraight = "[[0,0,0],[2,0,2.6666667],[4,0,5.3333333],[6,0,8]]";

// A closed, wavy, hilly 6-segment loop.
std::string Loop() {
  auto at = [](int i) {
    float a = 2 * 3.14159265f * static_cast<float>(i) / 6;
    float r = 20 + 4 * std::sin(3 * a);
    return Vector3{r * std::cos(a), 1.5f * std::sin(2 * a), r * std::sin(a)};
  };
  std::ostringstream s;
  s << "[";
  for (int i = 0; i < 6; ++i) {
    Vector3 p = at(i), a = p + (at(i + 1) - at(i - 1)) * (1.0f / 6), b = at(i + 1) - (at(i + 2) - at(i)) * (1.0f / 6);
    for (Vector3 v : {p, a, b}) s << (s.tellp() > 1 ? "," : "") << "[" << v.x << "," << v.y << "," << v.z << "]";
  }
  s << "]";
  return s.str();
}

struct Place : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("cg_place_along_path_" + std::to_string(::getpid()));
  eng::Engine e;
  eng::LogCapture log;
  void SetUp() override {
    fs::create_directories(dir / "templates");
    // Tipped on its side like a coin, with a child, so both turns and subtrees show.
    std::ofstream(dir / "templates/post.json") << R"({"objects": [{"name": "Post", "rotation": [90, 0, 0],
      "children": [{"name": "Cap", "position": [0, 1, 0]}]}]})";
    e.assets().setRoot(dir.string());
    InstallSceneFileLoader(e);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A scene with the path (raised, so its transform counts) and one placer.
  bool Load(const std::string& points, bool closed, const std::string& placer) {
    std::ofstream(dir / "s.scene.json") << R"({"objects": [
      {"id": 1, "name": "Road", "position": [2, 0.3, -1], "components": [
        {"type": "BezierPath", "isClosed": )" << (closed ? "true" : "false")
                                        << R"(, "controlPoints": )" << points << R"(}]},
      {"name": "Posts", "components": [{"type": "PlaceAlongPath", "template": "templates/post.json", "path": 1, )"
                                        << placer << "}]}]}";
    return static_cast<bool>(e.LoadSceneFileNow("s.scene.json"));
  }
  BezierPath& Road() { return *e.Find("Road")->GetComponent<BezierPath>(); }
  eng::Transform& Posts() { return e.Find("Posts")->transform(); }
};

TEST_F(Place, CopiesFollowThePathsOwnSampling) {
  struct Case {
    const char* name;
    bool closed;
    const char* fields;
    float spacing, start, right, up;
    int expected;  // copies
  };
  const std::string loop = Loop();
  for (const Case& c : {
           // Filled: 0, 2.5, ..., 10 (the end itself included on an open path).
           Case{"straight, filled", false, R"("spacing": 2.5, "offset": [1.5, 0.5, 0], "count": 0)", 2.5f, 0, 1.5f, 0.5f, 5},
           Case{"straight, counted from 3", false, R"("spacing": 2, "offset": [-2, 0, 3], "count": 3)", 2, 3, -2, 0, 3},
           Case{"loop, counted", true, R"("spacing": 7, "offset": [4.5, 1.2, 5], "count": 9)", 7, 5, 4.5f, 1.2f, 9},
           Case{"loop, filled once round", true, R"("spacing": 10, "offset": [0, 0, 0], "count": 0)", 10, 0, 0, 0, -1},
       }) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(c.closed ? loop : kStraight, c.closed, c.fields));
    BezierPath& road = Road();
    const int expected = c.expected >= 0 ? c.expected : static_cast<int>(std::ceil(road.length() / c.spacing));
    if (c.expected < 0) {
      EXPECT_GT(expected, 10);  // the loop is longer than 100
    }
    ASSERT_EQ(Posts().childCount(), expected);
    const End end = c.closed ? End::Loop : End::Stop;
    const Quaternion own = Quaternion::Euler(90, 0, 0);
    for (int i = 0; i < expected; ++i) {
      SCOPED_TRACE(i);
      const float d = c.start + static_cast<float>(i) * c.spacing;
      const Quaternion turn = road.GetRotationAtDistance(d, end);
      const Vector3 want = road.GetPointAtDistance(d, end) + turn * Vector3{c.right, c.up, 0};
      eng::Transform& copy = *Posts().GetChild(i);
      EXPECT_EQ(copy.gameObject().name(), "Post " + std::to_string(i));
      EXPECT_LT((copy.position() - want).magnitude(), 1e-4f);
      EXPECT_GT(std::abs(Quaternion::Dot(copy.rotation(), turn * own)), 0.99999f);
      ASSERT_EQ(copy.childCount(), 1);
      EXPECT_LT((copy.GetChild(0)->position() - (want + turn * own * Vector3{0, 1, 0})).magnitude(), 1e-4f);
      for (eng::Transform* t : {&copy, copy.GetChild(0)})
        EXPECT_TRUE(eng::HasFlag(t->gameObject().hideFlags(), eng::HideFlags::DontSave));
    }
    if (!c.closed) {  // the straight line: "right" and "up" worked out by hand
      const Vector3 along{0.6f, 0, 0.8f}, right{0.8f, 0, -0.6f};
      const Vector3 last = Vector3{2, 0.3f + c.up, -1} + along * (c.start + (expected - 1) * c.spacing) + right * c.right;
      EXPECT_LT((Posts().GetChild(expected - 1)->position() - last).magnitude(), 1e-3f);
    }
  }
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

TEST_F(Place, BadFieldsAndTheObjectBudgetNameTheObjectAndFieldAndPlaceNothing) {
  struct Case {
    const char* fields;
    const char* error;
  };
  for (const Case& c : {
           Case{R"("spacing": 0, "count": 4)", "PlaceAlongPath on 'Posts': spacing: 0 must be a positive number"},
           Case{R"("spacing": -1, "count": 0)", "PlaceAlongPath on 'Posts': spacing: -1 must be a positive number"},
           Case{R"("spacing": 1, "count": -2)", "PlaceAlongPath on 'Posts': count: -2 is negative"},
           Case{R"("spacing": 1, "path": null)", "PlaceAlongPath on 'Posts': path: no BezierPath given"},
           Case{R"("spacing": 1, "template": null)", "PlaceAlongPath on 'Posts': template: no template given"},
           // A tiny spacing on a 10-unit path: ten million copies of two objects.
           Case{R"("spacing": 1e-6, "count": 0)", "PlaceAlongPath on 'Posts': spacing: 1e-06 asks for 1e+07 copies"},
           Case{R"("spacing": 1, "count": 125001)", "PlaceAlongPath on 'Posts': count: 125001 asks for 125001 copies"},
       }) {
    SCOPED_TRACE(c.fields);
    log.clear();
    // Later keys win in the component entry, so "path"/"template": null replace the fixture's.
    ASSERT_TRUE(Load(kStraight, false, c.fields));
    EXPECT_EQ(Posts().childCount(), 0);
    EXPECT_EQ(log.count(eng::LogLevel::Error, c.error), 1) << (log.lines().empty() ? "" : log.lines().back().text);
  }
  log.clear();
  ASSERT_TRUE(Load(kStraight, false, R"("spacing": 0, "count": 1)"));
  EXPECT_EQ(Posts().childCount(), 1);  // one copy needs no spacing
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

// Rows share the budget: each of these fits alone, the second not beside the first.
TEST_F(Place, RowsShareOneObjectBudget) {
  std::ofstream(dir / "s.scene.json") << R"({"objects": [
    {"id": 1, "name": "Road", "components": [{"type": "BezierPath", "controlPoints": )" << kStraight << R"(}]},
    {"name": "Row A", "components": [{"type": "PlaceAlongPath", "template": "templates/post.json", "path": 1,
                                      "spacing": 0, "count": 1, "offset": [0, 0, 5]}]},
    {"name": "Row B", "components": [{"type": "PlaceAlongPath", "template": "templates/post.json", "path": 1,
                                      "spacing": 1e-4, "count": 62500}]},
    {"name": "Row C", "components": [{"type": "PlaceAlongPath", "template": "templates/post.json", "path": 1,
                                      "spacing": 1e-4, "count": 62500}]}]})";
  ASSERT_TRUE(e.LoadSceneFileNow("s.scene.json"));
  EXPECT_EQ(e.Find("Row A")->transform().childCount(), 1);
  EXPECT_EQ(e.Find("Row B")->transform().childCount(), 62500);
  EXPECT_EQ(e.Find("Row C")->transform().childCount(), 0);
  EXPECT_EQ(log.count(eng::LogLevel::Error, "PlaceAlongPath on 'Row C': count: 62500 asks for 62500 copies of 2 "
                                            "object(s) beside the scene's 125006"),
            1);
}

}  // namespace
