/*
 * Constructors and colour writes of the fades. Each constructor reads the target's present colour
 * as the start, so a colour set during the delay does not move it. The eased routine then passes
 * every blended colour to the target; ColorImageUI picks among three kinds of target in Set, while
 * ColorMaterial works on one material.
 */
#include "toolkit/Actions/ColorOperations.hpp"

#include <stdexcept>
#include <utility>

#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/SceneObject.hpp"

namespace SorvelLibrary::Core::Actions {

// ---------------------------------------------------------------- ColorImageUI
ColorImageUI::ColorImageUI(eng::Image& _target, eng::Color _endValue, float _duration, float _delay,
                           EaseMethod _easingMethod, Callback _onComplete)
    : EasedOperation(&_target, _target.color, _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete)) {}

// The image slot stays null, so Set falls through to the sprite renderer held in the extra state.
ColorImageUI::ColorImageUI(eng::SpriteRenderer& _target, eng::Color _endValue, float _duration, float _delay,
                           EaseMethod _easingMethod, Callback _onComplete)
    : EasedOperation(nullptr, _target.color, _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete), {&_target, nullptr}) {}

ColorImageUI::ColorImageUI(eng::Text& _target, eng::Color _endValue, float _duration, float _delay,
                           EaseMethod _easingMethod, Callback _onComplete)
    : EasedOperation(nullptr, _target.color, _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete), {nullptr, &_target}) {}


// Looks the target up at each write, as it may have died since the last one; with none left,
// nothing is written.
void ColorImageUI::Set(State& s, eng::Color c) {
  if (eng::Image* image = s.target.get())
    image->color = c;
  else if (eng::SpriteRenderer* sprite = s.extra.sprite.get())
    sprite->color = c;
  else if (eng::Text* text = s.extra.text.get())
    text->color = c;
}

// ---------------------------------------------------------------- ColorMaterial
namespace {
// Runs while the constructor's arguments are evaluated, so on a throw no operation comes into
// being.
eng::Material& OwnMaterialOf(eng::Transform& target) {
  auto* renderer = target.gameObject().GetComponent<eng::MeshRenderer>();
  if (!renderer) throw std::invalid_argument("Le composant n'est pas un MeshRenderer");
  return *renderer->material();
}
}  // namespace

ColorMaterial::ColorMaterial(eng::Material& material, eng::Color end, float duration, float delay, EaseMethod ease,
                             Callback onComplete)
    : EasedOperation(&material, material.color(), end, duration, delay, std::move(ease), std::move(onComplete)) {}

// The start colour is read from the same material instance that the fade will write to.
ColorMaterial::ColorMaterial(eng::Transform& _target, eng::Color _endValue, float _duration, float _delay,
                             EaseMethod _easingMethod, Callback _onComplete)
    : ColorMaterial(OwnMaterialOf(_target), _endValue, _duration, _delay, std::move(_easingMethod),
                    std::move(_onComplete)) {}


}  // namespace SorvelLibrary::Core::Actions
