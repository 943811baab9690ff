#pragma once
// Which scene a SceneButton opened last, and from which scene, so that a
// scene can tell whether it was opened from the samples menu (and offer a
// way back). One per engine. A load of any other scene forgets it; the opened
// scene reloading itself (the coloring game's restart) keeps it.
#include "engine/runtime/Engine.hpp"

class MenuTrail : public eng::EngineSystem {
 public:
  static MenuTrail& Of(eng::Engine& e);
  // A SceneButton is about to load `scene` from the scene `from`.
  void Opening(int scene, int from) { scene_ = scene, from_ = from; }
  // The build index `scene` was opened from by a SceneButton, or -1.
  int OpenedFrom(int scene) const { return scene >= 0 && scene == scene_ ? from_ : -1; }

 private:
  int scene_ = -1, from_ = -1;
  bool watching_ = false;
};
