#pragma once
// Gradient materials: a material of one of the three gradient shaders with
// its arrays filled from a colour gradient. GradientCreator builds one at
// once; GradientUI builds one over several frames (one colour key per frame)
// and puts it on a UI image or a sprite renderer.
//
// Properties filled: "_Colors" (the keys' colours, in key order),
// "_ColorAnchors" (key i of N at i / (N - 1): evenly spaced, the keys' own
// times are not used), "_Alphas" and "_AlphaAnchors" (the fixed five-entry
// alpha tables: fully opaque), "_ColorCount" (N) and "_AlphaCount" (5). The
// gradient's own alpha keys are not read.
//
// Materials made here belong to the current engine's asset database.
#include <string_view>
#include <vector>

#include "engine/math/Gradient.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Shader.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Image.hpp"
#include "toolkit/Core/Callback.hpp"
#include "toolkit/Core/ISorvelOperation.hpp"
#include "toolkit/Core/SorvelOperation.hpp"

namespace SorvelLibrary::Core::Actions {

namespace gradient_shaders {
inline constexpr std::string_view kLinearAlpha = "Lumra/Sprites/LinearAlphaGradient";
inline constexpr std::string_view kLinear = "Lumra/Sprites/LinearGradient";
inline constexpr std::string_view kRadialAlpha = "Lumra/Sprites/RadialAlphaGradient";
}  // namespace gradient_shaders

class GradientCreator : public ISorvelOperation {
 public:
  enum class GradientType { LinearAlpha = 0, Linear = 1, RadialAlpha = 2 };

  GradientCreator(eng::Gradient _gradient, GradientType gradientType);

  const eng::Gradient& gradient() const { return m_gradient; }
  // Null when the name is not a known shader (an unknown type looks up "").
  const eng::Shader* shader() const { return eng::Shader::Find(m_shaderName); }
  const std::string& shaderName() const { return m_shaderName; }
  const std::vector<float>& alphaAnchors() const { return m_alphaAnchors; }
  const std::vector<float>& alphas() const { return m_alphas; }

  // A new material, built at once and attached to nothing.
  eng::Material* ExecuteReturn() const;
  // A routine that waits one frame and does nothing.
  eng::Routine Execute() const& override;

 private:
  eng::Gradient m_gradient;
  std::string m_shaderName;
  std::vector<float> m_alphaAnchors;
  std::vector<float> m_alphas;
};

class GradientUI : public SorvelOperation, public ISorvelOperation {
 public:
  enum class GradientType { LinearAlpha = 0, Linear = 1, RadialAlpha = 2 };

  GradientUI(eng::Image& _target, eng::Gradient _gradient, GradientType gradientType, float _delay,
             Callback _onComplete);
  GradientUI(eng::SpriteRenderer& _target, eng::Gradient _gradient, GradientType gradientType, float _delay,
             Callback _onComplete);

  eng::Image* target() const { return m_target.get(); }
  eng::SpriteRenderer* target2() const { return m_target2.get(); }
  const eng::Gradient& gradient() const { return m_gradient; }
  const eng::Shader* shader() const { return eng::Shader::Find(m_shaderName); }
  const std::string& shaderName() const { return m_shaderName; }
  const std::vector<float>& alphaAnchors() const { return m_alphaAnchors; }
  const std::vector<float>& alphas() const { return m_alphas; }
  float delay() const { return m_delay; }

  // Waits the delay, adds one colour key per frame, then puts the material
  // on the target and calls the completion callback: N keys, N frames.
  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  GradientUI(eng::Gradient gradient, GradientType type, float delay, Callback onComplete);
  static eng::Routine Run(GradientUI op);

  Callback m_onComplete;
  eng::Ref<eng::Image> m_target;
  eng::Ref<eng::SpriteRenderer> m_target2;
  eng::Gradient m_gradient;
  std::string m_shaderName;
  std::vector<float> m_alphaAnchors;
  std::vector<float> m_alphas;
  float m_delay;
};

}  // namespace SorvelLibrary::Core::Actions
