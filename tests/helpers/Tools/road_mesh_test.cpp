// RoadMeshCreator: the band's size, UV tiling, the two sub-meshes, winding,
// rebuilds when the path changes, and a path that cannot make a road.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/MeshFilter.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "helpers/Tools/Path/BezierPath.hpp"
#include "helpers/Tools/Path/RoadMeshCreator.hpp"

namespace {

using eng::Vector3;
using SorvelLibrary::Tools::Paths::BezierPath;
using SorvelLibrary::Tools::Paths::RoadMeshCreator;

struct RoadTest : ::testing::Test {
  eng::Engine e;
  eng::LogCapture log;
  eng::SceneObject* obj = nullptr;
  BezierPath* path = nullptr;
  RoadMeshCreator* road = nullptr;
  // A straight open path 20 long along +z, then the road on the same object.
  void Make(bool withRoad = true) {
    obj = e.CreateObject("Road");
    path = obj->AddComponent<BezierPath>();
    path->controlPoints = {{0, 0, 0}, {0, 0, 5}, {0, 0, 15}, {0, 0, 20}};
    if (withRoad) {
      road = obj->AddComponent<RoadMeshCreator>();
      road->roadWidth = 6;
      road->thickness = 0.5f;
      road->textureTiling = 0.5f;
      road->segmentsPerUnit = 1;
      ASSERT_TRUE(road->Refresh());
    }
  }
};

TEST_F(RoadTest, AStraightRoadHasItsWidthDepthUvsAndTwoSubMeshes) {
  Make();
  eng::Mesh* m = road->mesh();
  ASSERT_TRUE(m);
  EXPECT_EQ(obj->GetComponent<eng::MeshFilter>()->mesh(), m);
  EXPECT_EQ(m->Validate(), "");
  const int sections = 21;  // 20 units at one per unit, both ends
  EXPECT_EQ(m->vertices.size(), 8u * sections);
  ASSERT_EQ(m->subMeshCount(), 2);
  EXPECT_EQ(m->subMesh(0).indexCount, 20u * 6);      // the top: one quad per step
  EXPECT_EQ(m->subMesh(1).indexCount, 20u * 6 * 3);  // two sides and the bottom
  EXPECT_EQ(m->subMesh(1).indexStart, m->subMesh(0).indexCount);
  const eng::Bounds& b = m->bounds();
  EXPECT_NEAR(b.size().x, 6, 1e-3);
  EXPECT_NEAR(b.size().y, 0.5f, 1e-3);
  EXPECT_NEAR(b.size().z, 20, 1e-3);
  EXPECT_NEAR(b.max().y, 0, 1e-4);  // the top surface lies on the path
  // Every top vertex faces up, at height 0, and spans u 0..1 across.
  for (uint32_t i = 0; i < m->subMesh(0).indexCount; ++i) {
    uint32_t v = m->indices[i];
    EXPECT_NEAR(m->normals[v].y, 1, 1e-4);
    EXPECT_NEAR(m->vertices[v].y, 0, 1e-4);
    EXPECT_NEAR(m->uv[v].x, m->vertices[v].x > 0 ? 1 : 0, 1e-6);
  }
  // v tiles along the length: distance times the tiling, so 10 repeats over 20 units.
  for (size_t i = 0; i < m->vertices.size(); ++i) EXPECT_NEAR(m->uv[i].y, m->vertices[i].z * 0.5f, 5e-3);  // the arc-length table's accuracy
  // Each triangle winds clockwise seen from the side its normals face.
  for (size_t i = 0; i < m->indices.size(); i += 3) {
    Vector3 a = m->vertices[m->indices[i]], bb = m->vertices[m->indices[i + 1]], c = m->vertices[m->indices[i + 2]];
    EXPECT_GT(Vector3::Dot(Vector3::Cross(bb - a, c - a), m->normals[m->indices[i]]), 0);
  }
  // The sides and bottom face outwards and down.
  bool left = false, right = false, down = false;
  for (uint32_t i = m->subMesh(1).indexStart; i < m->indices.size(); ++i) {
    Vector3 n = m->normals[m->indices[i]];
    left |= n.x < -0.99f;
    right |= n.x > 0.99f;
    down |= n.y < -0.99f;
    EXPECT_LT(n.y, 0.5f);
  }
  EXPECT_TRUE(left && right && down);
}

TEST_F(RoadTest, AClosedLoopFollowsThePathAndItsSeamRepeatsTheStart) {
  Make();
  // A rounded square loop, 4 segments, radius ~10.
  path->controlPoints = {{10, 0, 0},  {10, 0, 6},   {6, 0, 10},  {0, 0, 10},  {-6, 0, 10}, {-10, 0, 6},
                         {-10, 0, 0}, {-10, 0, -6}, {-6, 0, -10}, {0, 0, -10}, {6, 0, -10}, {10, 0, -6}};
  path->isClosed = true;
  road->roadWidth = 2;
  ASSERT_TRUE(road->Refresh());
  eng::Mesh* m = road->mesh();
  const size_t sections = m->vertices.size() / 8;
  EXPECT_EQ(sections, static_cast<size_t>(std::ceil(path->length())) + 1);
  // Top vertices sit one half-width either side of the path.
  for (size_t s = 0; s < sections; s += 7) {
    Vector3 l = m->vertices[s * 8], r = m->vertices[s * 8 + 1];
    Vector3 mid = (l + r) * 0.5f;
    EXPECT_NEAR((r - l).magnitude(), 2, 1e-3);
    EXPECT_NEAR((path->GetClosestPointOnPath(mid) - mid).magnitude(), 0, 2e-3);
  }
  for (int k = 0; k < 8; ++k)
    EXPECT_NEAR((m->vertices[(sections - 1) * 8 + k] - m->vertices[k]).magnitude(), 0, 1e-3);
  EXPECT_NEAR(m->uv[(sections - 1) * 8].y, path->length() * 0.5f, 1e-2);
}

TEST_F(RoadTest, ItRebuildsWhenThePathOrItsObjectChangesAndStaysInLocalSpace) {
  Make();
  eng::Mesh* m = road->mesh();
  uint32_t rev = m->revision();
  e.Tick(0.016f);
  EXPECT_EQ(m->revision(), rev);  // nothing changed: not rebuilt
  path->controlPoints.back() = {0, 0, 30};
  e.Tick(0.016f);
  EXPECT_NE(m->revision(), rev);
  EXPECT_EQ(road->mesh(), m);  // the same mesh, refilled
  EXPECT_NEAR(m->bounds().size().z, 30, 1e-3);
  rev = m->revision();
  obj->transform().setPosition({100, 5, 0});  // moves with its object: same local mesh
  e.Tick(0.016f);
  EXPECT_NEAR(m->bounds().center.x, 0, 1e-3);
  EXPECT_NEAR(m->bounds().size().z, 30, 1e-3);
  road->segmentsPerUnit = 2;
  e.Tick(0.016f);
  EXPECT_EQ(m->vertices.size(), 8u * 61);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

TEST_F(RoadTest, WithoutAUsablePathOrWidthItLogsOnceAndKeepsTheLastMesh) {
  Make();
  size_t before = road->mesh()->vertices.size();
  road->roadWidth = 0;
  EXPECT_FALSE(road->Refresh());
  EXPECT_FALSE(road->Refresh());
  EXPECT_EQ(log.count(eng::LogLevel::Error, "roadWidth must be above 0"), 1);
  EXPECT_EQ(road->mesh()->vertices.size(), before);
  road->roadWidth = 3;
  EXPECT_TRUE(road->Refresh());

  auto* lone = e.CreateObject("Lone")->AddComponent<RoadMeshCreator>();
  EXPECT_FALSE(lone->Refresh());
  EXPECT_EQ(log.count(eng::LogLevel::Error, "RoadMeshCreator on 'Lone': no BezierPath"), 1);
  EXPECT_EQ(lone->mesh(), nullptr);
}

}  // namespace
