#pragma once
// Colour fades: of a UI image, a sprite renderer or a UI text (ColorImageUI),
// and of the main colour of a mesh renderer's own material (ColorMaterial).
#include "engine/math/Color.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "toolkit/Core/Callback.hpp"
#include "toolkit/Core/EasedOperation.hpp"
#include "toolkit/Core/EasedRoutine.hpp"
#include "toolkit/Core/ISorvelOperation.hpp"
#include "toolkit/Core/SorvelOperation.hpp"

namespace SorvelLibrary::Core::Actions {

// The two further targets a colour fade may have been built for.
struct OtherColorTargets {
  eng::Ref<eng::SpriteRenderer> sprite;
  eng::Ref<eng::Text> text;
};

class ColorImageUI : public EasedOperation<ColorImageUI, eng::Color, eng::Image, OtherColorTargets> {
 public:
  // One constructor per kind of target; the start is that target's colour.
  ColorImageUI(eng::Image& _target, eng::Color _endValue, float _duration, float _delay, EaseMethod _easingMethod,
               Callback _onComplete);
  ColorImageUI(eng::SpriteRenderer& _target, eng::Color _endValue, float _duration, float _delay,
               EaseMethod _easingMethod, Callback _onComplete);
  ColorImageUI(eng::Text& _target, eng::Color _endValue, float _duration, float _delay, EaseMethod _easingMethod,
               Callback _onComplete);

  // The one target that was given; the others are null. target() is the image.
  eng::SpriteRenderer* target2() const { return m_state.extra.sprite.get(); }
  eng::Text* target3() const { return m_state.extra.text.get(); }

 private:
  friend struct detail::EasedRoutine;
  // The routine writes to the first live target: the image, else the
  // sprite renderer, else the text; it ends when none is left.
  static State* TargetOf(State& s) { return s.target || s.extra.sprite || s.extra.text ? &s : nullptr; }
  static void Set(State& targets, eng::Color c);
  [[gnu::always_inline]] static void Write(State& targets, const State& s, float factor) {
    Set(targets, s.start + (s.end - s.start) * detail::Clamp01(factor));
  }
  static void WriteEnd(State& targets, const State& s) { Set(targets, s.end); }
};

class ColorMaterial : public EasedOperation<ColorMaterial, eng::Color, eng::Material> {
 public:
  // Fades the "_Color" of the mesh renderer's own material instance on
  // _target's object (made now if the renderer has none, so objects that
  // share the material asset keep their colour). Throws
  // std::invalid_argument when the object carries no mesh renderer.
  ColorMaterial(eng::Transform& _target, eng::Color _endValue, float _duration, float _delay,
                EaseMethod _easingMethod, Callback _onComplete);

 private:
  friend struct detail::EasedRoutine;
  ColorMaterial(eng::Material& material, eng::Color end, float duration, float delay, EaseMethod ease,
                Callback onComplete);
  [[gnu::always_inline]] static void Write(eng::Material& m, const State& s, float factor) { m.setColor(s.start + (s.end - s.start) * detail::Clamp01(factor)); }
  static void WriteEnd(eng::Material& m, const State& s) { m.setColor(s.end); }
};

}  // namespace SorvelLibrary::Core::Actions
