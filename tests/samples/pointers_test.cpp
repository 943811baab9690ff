// The pointer movers driven through the engine's frame loop with queued
// pointer and key input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Project.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/PointerEventData.hpp"
#include "engine/ui/RectTransform.hpp"
#include "samples/Pointers/ChestSelect.hpp"
#include "samples/Pointers/CursorMove.hpp"
#include "samples/Pointers/DragAndDrop.hpp"
#include "samples/Pointers/MoveWithMouse.hpp"

using eng::Vector3;

namespace {

constexpr float kDt = 1.0f / 60;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct Pointers : ::testing::Test {
  eng::Engine e;
  eng::LogCapture log;
  // Taken from the engine, so it has to be declared after it.
  eng::InputSystem& in = e.System<eng::InputSystem>();
  void SetUp() override { eng::Screen::SetSize(720, 1280); }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) e.Tick(kDt);
  }
  // Queued input is read during a frame, so the move takes effect only through the tick that
  // follows.
  void MoveTo(float x, float y) {
    in.QueuePointerMove(x, y);
    Frames();
  }
};

// ---- DragAndDrop ---------------------------------------------------------------------------------

struct Drag : Pointers {
  eng::SceneObject* card = e.CreateObject("Card");
  DragAndDrop* drag = card->AddComponent<DragAndDrop>();
  eng::PointerEventData ev;
  // Static, so the captureless listeners below can reach them. SetUp resets them because they
  // outlive each test.
  static inline int downs, ups;
  void SetUp() override {
    Pointers::SetUp();
    downs = ups = 0;
    drag->dragTarget = &card->transform();
    drag->OnDragDown.Add(+[] { ++downs; });
    drag->OnDragUp.Add(+[] { ++ups; });
    // The depth of 7 tells a dragged card, which is put on z 0, from one that was never moved.
    card->transform().setPosition({250, 380, 7});
    MoveTo(300, 400);
  }
};

TEST_F(Drag, TheTargetKeepsThePressOffsetWhileDraggedAndStopsOnRelease) {
  drag->OnPointerDown(ev);
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(drag->isDragging());
  // Pointer (300, 400) less card (250, 380). The event is left at its defaults, so the pointer
  // position comes from the input system's last frame.
  EXPECT_EQ(drag->offset(), (eng::Vector2{50, 20}));
  MoveTo(500, 650);
  // The offset is taken off the new pointer position: 500 - 50 = 450 and 650 - 20 = 630.
  ExpectNear(card->transform().position(), {450, 630, 0});  // screen units, on z 0
  drag->OnPointerUp(ev);
  EXPECT_EQ(ups, 1);
  MoveTo(10, 10);
  ExpectNear(card->transform().position(), {450, 630, 0});
}

TEST_F(Drag, EveryReleaseRaisesOnDragUpAlsoWithoutADrag) {
  drag->OnPointerUp(ev);
  drag->OnForcePointerUp();
  EXPECT_EQ(ups, 2);
  EXPECT_EQ(downs, 0);
  MoveTo(600, 600);
  ExpectNear(card->transform().position(), {250, 380, 7});  // never dragged
}

TEST_F(Drag, AForcedPressReplacesTheOffsetSoTheTargetJumpsToPointerMinusOffset) {
  // The third component is dropped, since the offset is two-dimensional. The pointer rests at
  // (300, 400), so the card lands on 300 - 10 = 290 and 400 + 5 = 405 without any new pointer
  // move.
  drag->OnForcePointerDown({10, -5, 99});
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(drag->offset(), (eng::Vector2{10, -5}));
  Frames();
  ExpectNear(card->transform().position(), {290, 405, 0});
  drag->OnForcePointerUp();
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(drag->isDragging());
}

// ---- MoveWithMouse -------------------------------------------------------------------------------

struct Glide : Pointers {
  eng::Camera* cam = nullptr;
  eng::SceneObject* ball = nullptr;
  MoveWithMouse* move = nullptr;
  eng::SceneObject* marker = e.CreateObject("Marker");
  void SetUp() override {
    Pointers::SetUp();
    auto* camObj = e.CreateObject("Camera");
    camObj->transform().setPosition({0, 0, -10});
    cam = camObj->AddComponent<eng::Camera>();
    // With perspective, the world point under the pointer depends on the depth, so a wrong depth
    // shows up in x and y as well.
    cam->orthographic = false;
    ball = e.CreateObject("Ball");
    ball->transform().setPosition({1, 2, 0});
  }
  // Added after the scene is set, as a scene file would build it.
  void AddMover(float speed, float limit) {
    // The fields are set after the component is added but before the next frame, so callers can
    // still change them until they tick.
    move = ball->AddComponent<MoveWithMouse>();
    move->cameraRef = cam;
    move->speedMove = speed;
    move->screenLimit = limit;
    move->offset = {0, 0.5f, 0};
    move->hideIfOffLimit = true;
    move->objectToHide = marker;
  }
  // Where the mover should be for a pointer at (x, y) on the plane z. The camera sits at z -10, so
  // z 8 means a depth of 18, and the mover's own offset is added last.
  Vector3 Under(float x, float y, float z) const {
    return cam->ScreenToWorldPoint({x, y, std::fabs(-10 - z)}) + Vector3{0, 0.5f, 0};
  }
  eng::SceneObject* Box(const char* name, int layer, Vector3 at, Vector3 size) {
    auto* o = e.CreateObject(name);
    o->setLayer(layer);
    o->transform().setPosition(at);
    o->AddComponent<eng::BoxCollider>()->size = size;
    return o;
  }
};

TEST_F(Glide, TheFirstFrameGlidesOnceTowardTheScreenCorner) {
  MoveTo(360, 100);  // below the limit from the start: only the first-frame step moves
  AddMover(30, 0.5f);
  const Vector3 start = ball->transform().position();
  Frames();
  // Speed 30 over 1/60 of a second gives a factor of 0.5: the ball goes halfway to the point under
  // the corner (0, 0), not toward the pointer.
  ExpectNear(ball->transform().position(), Vector3::Lerp(start, Under(0, 0, 0), 30 * kDt));
  const Vector3 after = ball->transform().position();
  Frames(3);
  ExpectNear(ball->transform().position(), after);
  EXPECT_FALSE(marker->activeSelf());
}

TEST_F(Glide, ThePointerFollowsOnlyStrictlyAboveTheLimit) {
  AddMover(60, 0.25f);  // 60 x 1/60: a full step, straight onto the point
  Frames();
  // The limit is a fraction of the screen height, here 320 pixels, and a pointer at exactly 320
  // doesn't count as above it.
  const float limit = 0.25f * 1280;
  struct Case {
    float y;
    bool follows;
  } cases[] = {{limit - 1, false}, {limit, false}, {limit + 1, true}, {1000, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    const Vector3 before = ball->transform().position();
    // The x changes with y, so each case has its own target and a wrongly followed pointer would
    // move the ball.
    MoveTo(200 + c.y / 10, c.y);
    EXPECT_EQ(move->isInScreenLimit, c.follows);
    EXPECT_EQ(marker->activeSelf(), c.follows);
    if (c.follows)
      ExpectNear(ball->transform().position(), Under(200 + c.y / 10, c.y, before.z));
    else
      ExpectNear(ball->transform().position(), before);
  }
}

TEST_F(Glide, TheDepthIsTheOwnZUnlessOverridden) {
  AddMover(60, 0);
  Frames();
  MoveTo(400, 900);
  // With both overrides off, following the pointer leaves this value untouched.
  EXPECT_FLOAT_EQ(move->overrideZValue, 0);
  move->overrideZ = true;
  move->overrideZValue = 8;
  MoveTo(400, 800);
  EXPECT_FLOAT_EQ(move->overrideZValue, 8);
  ExpectNear(ball->transform().position(), Under(400, 800, 8));
}

TEST_F(Glide, TheDepthRayHitsOnlyTheNamedLayerOfTheTargetAndAMissKeepsTheDepth) {
  // The project's layer names are shared state, so the one replaced here is saved and put back at
  // the end for later tests.
  auto& project = eng::Project::Current();
  const std::string saved = project.layers[20];
  project.layers[20] = "Pointer Surface";
  Box("Screen", 0, {0, 0, 2}, {40, 40, 0.5f});             // in front, on another layer
  auto* board = Box("Board", 20, {0, 0, 6}, {4, 4, 1});     // front face at z 5.5
  Box("Far", 20, {0, 0, 1500}, {4000, 4000, 1});           // beyond the 1000-unit ray
  AddMover(60, 0);
  move->overrideTargetZ = true;
  move->overrideTargetZValue = &board->transform();
  Frames();
  MoveTo(360, 640);  // the screen's centre: over the board
  // The ray through the centre passes the box in front, which is on layer 0, and takes the board's
  // front face: 6 - 0.5 = 5.5.
  EXPECT_NEAR(move->overrideZValue, 5.5f, 1e-3f);
  ExpectNear(ball->transform().position(), Under(360, 640, 5.5f));
  MoveTo(10, 1270);  // off the board; only the far box lies behind
  // A miss keeps the last depth found rather than going back to the ball's own z.
  EXPECT_NEAR(move->overrideZValue, 5.5f, 1e-3f);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
  project.layers[20] = saved;
}

TEST_F(Glide, ATargetOnALayerWithoutANameIsOneClearErrorAndTheDepthStays) {
  auto* board = Box("Board", 21, {0, 0, 6}, {4, 4, 1});
  AddMover(60, 0);
  move->overrideTargetZ = true;
  move->overrideZValue = 3;
  move->overrideTargetZValue = &board->transform();
  Frames();
  MoveTo(360, 640);
  // A second frame with the same fault: the error must not be repeated each frame.
  MoveTo(361, 640);
  EXPECT_FLOAT_EQ(move->overrideZValue, 3);
  EXPECT_EQ(log.count(eng::LogLevel::Error, "layer 21 of 'Board' has no name"), 1);
  ExpectNear(ball->transform().position(), Under(361, 640, 3));  // still follows, at the kept depth
}

TEST_F(Glide, InstantMovePutsTheObjectUnderTheLastPointerRead) {
  // The limit is 0.9 * 1280 = 1152, far above the pointer at 300, and speed 1 would barely move
  // the ball. Only a direct jump can pass the check.
  AddMover(1, 0.9f);
  Frames();
  MoveTo(500, 300);  // below the limit: no glide, but the position is read
  move->InstantMove();
  ExpectNear(ball->transform().position(), Under(500, 300, 0));
}

TEST_F(Glide, ThePreviewGuideIsTheLimitLineAcrossTheScreen) {
  AddMover(1, 0.5f);
  e.PreviewFrame();
  auto& shapes = e.System<eng::DebugDrawSystem>().shapes;
  ASSERT_EQ(shapes.size(), 1u);
  // A little beyond the near plane, so the line lies inside the camera's view. Its height is 0.5 *
  // 1280 = 640.
  const float depth = cam->nearClipPlane * 1.5f;
  ExpectNear(shapes[0].a, cam->ScreenToWorldPoint({0, 640, depth}));
  ExpectNear(shapes[0].b, cam->ScreenToWorldPoint({720, 640, depth}));
}

// ---- CursorMove ----------------------------------------------------------------------------------

struct Cursor : Pointers {
  eng::SceneObject* obj = e.CreateObject("Cursor");
  eng::Image* image = obj->AddComponent<eng::Image>();
  CursorMove* cursor = obj->AddComponent<CursorMove>();
  const eng::Color normal{1, 1, 1, 1}, spaced{1, 0.8f, 0.2f, 1};
};

TEST_F(Cursor, SitsAtThePointerTiltsWhileHeldAndTakesColourOneWhileSpaceIsHeld) {
  cursor->x = 5;
  cursor->y = 7;
  cursor->c = {normal, spaced};
  MoveTo(100, 200);
  // The x setting is added and the y setting subtracted: 100 + 5 = 105 and 200 - 7 = 193.
  ExpectNear(obj->transform().position(), {105, 193, 0});
  EXPECT_EQ(image->color, normal);
  in.QueuePointerDown(100, 200);
  in.QueueKeyDown("space");
  Frames();
  EXPECT_NEAR(obj->transform().eulerAngles().z, 40, 1e-3f);
  EXPECT_EQ(image->color, spaced);
  in.QueuePointerUp(100, 200);
  in.QueueKeyUp("space");
  Frames();
  EXPECT_NEAR(obj->transform().eulerAngles().z, 0, 1e-3f);
  EXPECT_EQ(image->color, normal);
}

TEST_F(Cursor, OneColourShowsEvenWithSpaceHeldAndNoColourKeepsTheImagesColourWithOneError) {
  image->color = {0.3f, 0.3f, 0.3f, 1};
  // Space asks for the second colour, which this list doesn't have, so the only one is used and no
  // error is logged.
  cursor->c = {spaced};
  in.QueueKeyDown("space");
  MoveTo(50, 60);
  EXPECT_EQ(image->color, spaced);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);

  // Recoloured by hand, so that a colour left over from the earlier frame can't pass for an
  // untouched image.
  image->color = {0.3f, 0.3f, 0.3f, 1};
  cursor->c.clear();
  Frames(3);
  EXPECT_EQ(image->color, (eng::Color{0.3f, 0.3f, 0.3f, 1}));
  ExpectNear(obj->transform().position(), {50, 60, 0});  // it still follows
  EXPECT_EQ(log.count(eng::LogLevel::Error, "has no colours"), 1);
  cursor->c = {normal, spaced};
  // Space is still held, so refilling the list brings back the second colour at once, even after
  // the error.
  Frames();
  EXPECT_EQ(image->color, spaced);
}

// ---- ChestSelect and its burst -------------------------------------------------------------------

TEST_F(Pointers, TheChestHidesItsImageAndShowsTheOpenChestAndABurstThatEnds) {
  auto* chestObj = e.CreateObject("Chest");
  auto* closed = chestObj->AddComponent<eng::Image>();
  auto* chest = chestObj->AddComponent<ChestSelect>();
  auto* open = e.CreateObject("Open", &chestObj->transform());
  auto* parti = e.CreateObject("Sparks", &chestObj->transform());
  open->SetActive(false);
  parti->SetActive(false);
  chest->open = open;
  chest->parti = parti;
  auto* ps = parti->AddComponent<eng::ParticleSystem>();
  ps->loop = false;
  ps->duration = 0.2f;
  ps->rateOverTime = 0;
  // With no steady rate, the burst is the only source, so exactly 12 particles are expected.
  ps->bursts = {{0, 12}};
  ps->startLifetime = 0.4f;
  Frames();
  EXPECT_FALSE(ps->isPlaying());  // inactive: it has not awoken
  chest->Chest();
  // Only the image component is switched off. The open chest and the sparks are children of this
  // object, so deactivating the object would hide them too.
  EXPECT_FALSE(closed->enabled());
  EXPECT_TRUE(open->activeSelf());
  EXPECT_TRUE(parti->activeSelf());
  EXPECT_TRUE(ps->isPlaying());
  // 10 frames are about 0.17 seconds, less than the 0.4 second lifetime, so the whole burst is
  // still alive.
  Frames(10);
  EXPECT_EQ(ps->particleCount(), 12);
  // 30 frames in all make 0.5 seconds, past both the duration and the last particle's life, so the
  // system must have stopped by itself.
  Frames(20);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

}  // namespace
