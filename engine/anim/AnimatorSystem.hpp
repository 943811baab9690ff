#pragma once
// Steps the enabled Animation components, then the enabled animators, once
// per frame, in the animation phase, by the frame's scaled time.
#include <vector>

#include "engine/runtime/Engine.hpp"

namespace eng {

class Animation;
class Animator;

class AnimatorSystem : public EngineSystem {
 public:
  void Add(Animator& a);
  void Remove(Animator& a);
  void Add(Animation& a);
  void Remove(Animation& a);
  const std::vector<Animator*>& animators() const { return animators_; }

  void OnAnimate(Engine& e) override;

  // Of the engine running `c` (Engine::For); Get makes it.
  static AnimatorSystem* Find(const Component* c = nullptr);
  static AnimatorSystem* Get(const Component* c = nullptr);

 private:
  std::vector<Animator*> animators_;
  std::vector<Animation*> animations_;
};

}  // namespace eng
