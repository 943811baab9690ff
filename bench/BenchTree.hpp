#pragma once
// The object tree several engine benchmarks share: fan-out 10, every object
// below the root with a component about the size of a sprite renderer and a
// frame-hook behaviour. One per benchmark program (it defines the types).
#include <vector>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"

namespace benchtree {

class SpriteSized : public eng::Behaviour {
  CG_OBJECT(SpriteSized)
 public:
  eng::Color color{1, 1, 1, 1};
  eng::Ref<eng::Object> sprite, material;
  std::string sortingLayer = "Default";
  int order = 0;
  int mask = 0;
};
CG_DEFINE_TYPE(SpriteSized, eng::Behaviour, "BenchSpriteSized") {
  b.field("color", &SpriteSized::color);
  b.field("sprite", &SpriteSized::sprite);
  b.field("material", &SpriteSized::material);
  b.field("sortingLayer", &SpriteSized::sortingLayer);
  b.field("order", &SpriteSized::order);
  b.field("mask", &SpriteSized::mask);
}

class Ticker : public eng::Behaviour {
  CG_OBJECT(Ticker)
 public:
  int n = 0;
  void OnFrame() override { ++n; }
};
CG_DEFINE_TYPE(Ticker, eng::Behaviour, "BenchTicker") {}

// `linkParent`: each sprite refers to its parent's transform (inside the
// tree, so a clone remaps it).
inline eng::SceneObject* MakeTree(eng::Engine& e, int count, bool linkParent = false) {
  eng::SceneObject* root = e.CreateObject("root");
  std::vector<eng::SceneObject*> level{root};
  int made = 1;
  while (made < count) {
    std::vector<eng::SceneObject*> next;
    for (eng::SceneObject* p : level) {
      for (int k = 0; k < 10 && made < count; ++k, ++made) {
        eng::SceneObject* o = e.CreateObject("n", &p->transform());
        auto* s = o->AddComponent<SpriteSized>();
        if (linkParent) s->sprite = &p->transform();
        o->AddComponent<Ticker>();
        next.push_back(o);
      }
    }
    level.swap(next);
  }
  return root;
}

}  // namespace benchtree
