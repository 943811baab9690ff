#include "samples/Menu/MenuTrail.hpp"

#include "engine/scene/Scene.hpp"

MenuTrail& MenuTrail::Of(eng::Engine& e) {
  MenuTrail& t = e.System<MenuTrail>();
  if (!t.watching_) {
    t.watching_ = true;
    // The engine owns both the system and its callbacks, so `t` outlives this one.
    e.sceneLoadedCallbacks().push_back([&t](eng::Scene& s) {
      if (s.buildIndex() != t.scene_) t.scene_ = t.from_ = -1;
    });
  }
  return t;
}
