// The debug-draw layer: solid boxes and lines drawn in the scene, hidden by
// nearer meshes; nothing drawn while the list is empty.
#include "engine/render/DebugDraw.hpp"
#include "tests/engine/render/MeshFixture.hpp"

using namespace eng;
using cgtest::Near;

namespace {

class GuideDrawing : public cgtest::MeshTest {};

TEST_F(GuideDrawing, BoxesAndLinesShowWhereTheyAreAndHideBehindMeshes) {
  Camera* cam = MakePerspective({0, 0, -6}, {0, 0, 0});
  RenderSettings::Get().ambientLight = Color::white();
  AddMesh("Wall", Primitive(PrimitiveType::Cube), {0, 0, 0}, Colored("Unlit/Texture", Color::blue()));
  DebugDraw::Clear();
  DebugDraw::Box({-2, 0, 0}, {1, 1, 1}, Color::red());
  DebugDraw::Box({0, 0, 3}, {0.5f, 0.5f, 0.5f}, Color::green());  // behind the wall
  DebugDraw::Line({1.5f, -1, 0}, {1.5f, 1, 0}, Color::white());
  Draw();
  EXPECT_GT(At(cam, {-2, 0, -0.5f}).r, 100);
  EXPECT_LT(At(cam, {-2, 0, -0.5f}).b, 30);
  EXPECT_TRUE(Near(At(cam, {0, 0, -0.5f}), {0, 0, 255, 255}));  // the wall covers the green box
  EXPECT_GT(Sum(At(cam, {1.5f, 0, 0})), 600);
  EXPECT_TRUE(Near(At(cam, {1, 1.5f, 0}), {0, 0, 0, 255}));
  const int calls = engine->System<RenderSystem>().stats().drawCalls;

  DebugDraw::Clear();
  Draw();
  EXPECT_TRUE(Near(At(cam, {-2, 0, -0.5f}), {0, 0, 0, 255}));
  EXPECT_EQ(engine->System<RenderSystem>().stats().drawCalls, calls - 2);
}

}  // namespace
