/*
 * Generates a scene as JSON values, writes it to a temporary folder and loads it back, so tests
 * run the behaviours as a scene on disk would. The free builders nest objects inside their parents
 * and link scripts to other objects by integer id. SetUp registers the loader, tags, sorting
 * layers and assets that the JSON names, and Load depends on these being in place. After Load, a
 * test advances time with Run or TapObject and reaches objects by name, so the names and child
 * order in BuildScene are part of what the tests rely on.
 */
#pragma once
// A small coloring scene, built as scene-file JSON and loaded through the
// scene loader, that meets the scene data contract of the coloring behaviours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "coloring/CameraScript.hpp"
#include "coloring/PictureLayers.hpp"
#include "coloring/RevealTriggers.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteMask.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"

namespace coloring_test {

using nlohmann::json;
constexpr float kDt = 0.02f;  // one physics step per frame

// The defaults give the tap-driven scene. Tests override fields with designated initialisers,
// which must follow declaration order, so reordering the fields breaks those calls.
struct SceneOptions {
  int checkpoints = 9;
  bool isAuto = false;
  bool withCreator = false;
  bool withSecondLayerSetter = false;
  // A tappable "Effect" at (3, 0) whose children start active as given.
  bool withEffectScript = false;
  // Read when withEffectScript is set, and ignored otherwise.
  bool effectChild0 = true, effectChild1 = false;
  bool withColor2 = false;
  // World units as well as scale factors, because the border sprite is one unit square.
  float borderWidth = 20, borderHeight = 20;
};

// The id is what scripts refer to, so it must be unique in the scene. In the brace lists passed
// here, nlohmann turns a list of string-keyed pairs into an object and other lists into an array,
// which is why a single component still needs its own outer brace.
inline json Obj(int id, const std::string& name, json components = json::array(), json children = json::array()) {
  return json{{"id", id}, {"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}
inline json At(json o, float x, float y) {
  o["position"] = {x, y, 0};
  return o;
}
// Names no material, so a renderer keeps a null one until set-up assigns it. The check on "Hidden"
// uses that to show it was passed over.
inline json Sprite(const char* sprite = "sprites/dot.png") {
  return json{{"type", "SpriteRenderer"}, {"sprite", sprite}};
}

// Ids: grey sprites 200+, triggers 100 + 10 n, checkpoints 300+, hints 400+.
inline json BuildScene(const SceneOptions& opt) {
  json objects = json::array();
  json speeds = json::array(), delays = json::array();
  // The comma puts both pushes in the loop body, giving one speed and one delay per checkpoint.
  for (int i = 0; i < opt.checkpoints; ++i) speeds.push_back(0.5), delays.push_back(1.0);
  json cam = Obj(1, "Main Camera",
                 {{{"type", "Camera"}, {"orthographicSize", 5}},
                  {{"type", "CameraScript"},
                   {"winZoomDuration", 2},
                   {"borderSprite", 20},
                   {"checkPointsParent", 30},
                   {"isAuto", opt.isAuto},
                   {"speed", speeds},
                   {"delays", delays},
                   {"hint1", 40},
                   {"hint2", 41},
                   {"hint3", 42},
                   {"objective2", 50},
                   {"objective3", 51},
                   {"cloudAnim", 60},
                   {"hand1", 70},
                   {"hand2", 71},
                   {"extraHand", 72},
                   {"allTriggers", {100, 110, 120, 130}}}});
  cam["tag"] = "MainCamera";
  cam["position"] = {0, 0, -10};
  objects.push_back(cam);

  // The grey drawing.
  json mover = Obj(205, "Mover", {Sprite(), {{"type", "Animator"}}});
  // Inactive from the start, to show that set-up leaves such descendants alone.
  json hidden = Obj(203, "Hidden", {Sprite()});
  hidden["active"] = false;
  json effect = Obj(204, "Sparkle", {Sprite()});
  effect["tag"] = "Effect";
  // Radius 0.3 differs from the 0.25 fitted to the half-unit sprite, so a test can tell this
  // collider from the added one.
  json designerCircle = At(Obj(206, "Round", {Sprite(), {{"type", "CircleCollider2D"}, {"radius", 0.3}}}), -1, 2);
  // A lies exactly under trigger 0 at (1, 2) and B under trigger 2 at (1, -2), so one reveal can
  // fade A while B, 4 units away, stays grey.
  json grey = Obj(
      2, "Drawing",
      {{{"type", "AnimatorFinder"}, {"newMat", "materials/grey.mat.json"}, {"newMat1", "materials/color.mat.json"}}},
      {At(Obj(201, "A", {Sprite()}), 1, 2), At(Obj(202, "B", {Sprite()}), 1, -2), hidden, effect, mover,
       designerCircle});
  grey["tag"] = "Uncolor";
  objects.push_back(grey);

  if (opt.withColor2) {
    // Placed under trigger 0, so that trigger's mask grows right over the line.
    json c2 = Obj(
        3, "Outline",
        {{{"type", "AnimatorFinder"}, {"newMat", "materials/grey.mat.json"}, {"newMat1", "materials/color.mat.json"}}},
        {At(Obj(301, "Line", {Sprite()}), 1, 2)});
    c2["tag"] = "Color2";
    objects.push_back(c2);
  }
  if (opt.withCreator) objects.push_back(Obj(4, "Creator", {{{"type", "Creator"}}}));
  if (opt.withSecondLayerSetter) objects.push_back(Obj(5, "Setter", {{{"type", "SecondLayerSetter"}}}));
  if (opt.withEffectScript) {
    json children = json::array();
    // The third child is on whatever the options say, as the witness that a tap leaves it
    // unchanged.
    const bool active[3] = {opt.effectChild0, opt.effectChild1, true};
    for (int k = 0; k < 3; ++k) {
      json c = Obj(80 + k, "EffectChild" + std::to_string(k));
      c["active"] = active[k];
      children.push_back(c);
    }
    objects.push_back(At(Obj(6, "Effect", {{{"type", "EffectScript"}}, {{"type", "CircleCollider2D"}, {"radius", 0.5}}},
                             children),
                         3, 0));
  }

  json border = Obj(20, "Border", {{{"type", "SpriteRenderer"}, {"sprite", "sprites/border.png"}}});
  border["scale"] = {opt.borderWidth, opt.borderHeight, 1};
  objects.push_back(border);

  json cps = json::array();
  // Fills a grid three wide from (-1, -1), using integer division for the row: checkpoint 5 lands
  // at (1, 0) and checkpoint 4 at the origin.
  for (int i = 0; i < opt.checkpoints; ++i)
    cps.push_back(At(Obj(310 + i, "CP" + std::to_string(i), {Sprite()}), static_cast<float>(i % 3) - 1,
                     static_cast<float>(i / 3) - 1));
  objects.push_back(Obj(30, "Checkpoints", json::array(), cps));

  for (int h = 0; h < 3; ++h) {
    json marks = json::array();
    // The hint tests look up marks 9 and 10 by index, so a list shorter than eleven would break
    // them.
    for (int k = 0; k < 12; ++k) {
      json m = Obj(1000 + 100 * h + k, "Mark" + std::to_string(k));
      m["active"] = false;
      marks.push_back(m);
    }
    // Starts at y = 800, from where the tests expect Hint1 to slide to 100.
    json hint = At(Obj(40 + h, "Hint" + std::to_string(h + 1), json::array(), marks), 0, 800);
    hint["active"] = h == 0;
    objects.push_back(hint);
  }
  for (int k = 0; k < 2; ++k) {
    json o = Obj(50 + k, "Objective" + std::to_string(k + 2));
    o["active"] = false;
    objects.push_back(o);
  }
  objects.push_back(Obj(60, "Clouds", {{{"type", "Animator"}, {"parameters", {{{"name", "CanClose"}}}}}}));
  for (int k = 0; k < 3; ++k) {
    json hand = Obj(70 + k, "Hand" + std::to_string(k));
    hand["active"] = false;
    objects.push_back(hand);
  }

  // Read as pairs: trigger 1 is at (-1, 2) and trigger 3 at (-1, -2).
  const float tx[4] = {1, -1, 1, -1}, ty[4] = {2, 2, -2, -2};
  for (int n = 0; n < 4; ++n) {
    int id = 100 + 10 * n;
    // Must stay child 0, with the circle effect as child 1, because MaskOf and the fade tests
    // fetch them by index. Zero gravity keeps the body from falling away from its trigger.
    json mask = Obj(id + 1, "Mask",
                    {{{"type", "SpriteMask"}, {"sprite", "sprites/dot.png"}},
                     {{"type", "CircleCollider2D"}, {"radius", 0.5}, {"isTrigger", true}},
                     {{"type", "Body2D"}, {"gravityScale", 0}}});
    mask["tag"] = "Trigger";
    mask["active"] = false;
    json circle =
        Obj(id + 2, "CircleEffect",
            {{{"type", "SpriteRenderer"}, {"sprite", "sprites/dot.png"}, {"material", "materials/fadein.mat.json"}}});
    circle["active"] = false;
    // Just trigger 0 starts with its tap collider on, so a tap on a later trigger does nothing
    // until play enables it.
    json trig = At(Obj(id, "Trigger" + std::to_string(n),
                       {{{"type", "ColoringScript"}, {"scaleSize", 3}, {"duration", 1}},
                        {{"type", "CircleCollider2D"}, {"radius", 0.5}, {"enabled", n == 0}}},
                       {mask, circle}),
                   tx[n], ty[n]);
    objects.push_back(trig);
  }
  return json{{"name", "Coloring"}, {"objects", objects}};
}

class ColoringFixture : public ::testing::Test {
 protected:
  // Process id and test name together keep tests that run in parallel from sharing a folder.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cg_coloring_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  eng::Engine e;

  void SetUp() override {
    eng::InstallSceneFileLoader(e);
    auto& p = eng::Project::Current();
    for (const char* t : {"Uncolor", "Color", "Color2", "Effect", "Trigger"}) p.AddTag(t);
    // The presence check stops a repeated SetUp on the same project from listing a layer twice.
    for (const char* l : {"6", "5"})
      if (std::find(p.sortingLayers.begin(), p.sortingLayers.end(), l) == p.sortingLayers.end())
        p.sortingLayers.push_back(l);
    // With an orthographic size of 5, 1280 pixels cover 10 units, or 128 pixels per unit. A
    // 128-pixel drag therefore pans by one unit.
    eng::Screen::SetSize(720, 1280);
    std::filesystem::create_directories(dir);
    auto& db = e.assets();
    // Texture and sprite share one path and are told apart by type. Fifty pixels make a sprite
    // half a unit wide.
    auto* dot = db.Add(std::make_unique<eng::Texture>(50, 50, eng::Color::white()), "sprites/dot.png");
    db.Add(eng::Sprite::Create(*dot), "sprites/dot.png");
    auto* border = db.Add(std::make_unique<eng::Texture>(100, 100), "sprites/border.png");
    db.Add(eng::Sprite::Create(*border), "sprites/border.png");  // 1 x 1 unit, scaled by its transform
    for (auto [path, shader] : {std::pair{"materials/grey.mat.json", "Coloring/GreyFade"},
                                {"materials/color.mat.json", "Coloring/Color"},
                                {"materials/fadein.mat.json", "Coloring/FadeIn"}}) {
      auto m = std::make_unique<eng::Material>(shader);
      // Zero is the baseline that tests compare shared materials against after a reveal has faded
      // a renderer's own instance.
      m->SetFloat("_FadeAmount", 0);
      db.Add(std::move(m), path);
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Writes the scene file, puts it in the build list at index 0 and loads it.
  void Load(const SceneOptions& opt = {}) {
    std::string path = (dir / "coloring.scene.json").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader reads it.
    std::ofstream(path) << BuildScene(opt).dump(1);
    e.buildList() = {path};
    // A failed assertion returns from Load alone; the calling test carries on.
    ASSERT_TRUE(e.LoadSceneNow(0));
  }

  void Run(float seconds) {
    // Rounds to the nearest frame, since a float quotient just under a whole number would lose one
    // if truncated. Run(0.5f) gives 25 frames.
    int frames = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) e.Tick(kDt);
  }
  eng::InputSystem& input() { return e.System<eng::InputSystem>(); }
  eng::Vector3 ScreenOf(eng::Vector3 world) { return eng::Camera::main()->WorldToScreenPoint(world); }
  void TapObject(const std::string& name) {
    eng::SceneObject* o = Obj(name);
    ASSERT_TRUE(o) << name;
    // Uses the camera as it is now, so the tap still lands after a pan or zoom, provided the
    // object is on screen. The tick below delivers the tap and also advances the clock by 0.02 s.
    eng::Vector3 s = ScreenOf(o->transform().position());
    input().QueuePointerTap(s.x, s.y);
    e.Tick(kDt);
  }
  // By name, inactive objects included; the first in hierarchy order.
  eng::SceneObject* Obj(const std::string& name) {
    // Inside the fixture this method hides the free builder of the same name. The visitor returns
    // true to go on and false to stop at the first match.
    eng::SceneObject* found = nullptr;
    e.visitObjects(true, [&](eng::SceneObject& o) {
      if (o.name() != name) return true;
      found = &o;
      return false;
    });
    return found;
  }
  CameraScript* Cam() { return e.FindObjectOfType<CameraScript>(); }
  // Dereferences the lookup unchecked, so a scene must be loaded and n must be 0 to 3.
  ColoringScript* Trigger(int n) { return Obj("Trigger" + std::to_string(n))->GetComponent<ColoringScript>(); }
  eng::SceneObject& MaskOf(int n) { return Trigger(n)->transform().GetChild(0)->gameObject(); }
  eng::SceneObject& Child(const std::string& parent, int i) {
    return Obj(parent)->transform().GetChild(i)->gameObject();
  }
  std::vector<eng::SceneObject*> Roots(const char* tag) { return e.FindAllWithTag(tag); }
};

}  // namespace coloring_test
