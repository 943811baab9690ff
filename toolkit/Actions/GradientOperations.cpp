/*
 * Builds gradient materials from a gradient's colour keys. Both classes collect colours and evenly
 * spaced anchors, fill the material through SetProperties and give it to the asset database
 * through Keep. GradientCreator does this in one call, while GradientUI spreads the key loop over
 * frames in a coroutine and hands the material over only once it has found a live target.
 */
#include "toolkit/Actions/GradientOperations.hpp"

#include <memory>
#include <utility>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/runtime/Engine.hpp"

namespace SorvelLibrary::Core::Actions {

namespace {
// The shader of a type; a value outside the enumeration gets the empty name.
std::string ShaderNameOf(int type) {
  // The numbers are the values of two separate enumerations, one in each class, which is why the
  // type arrives as an int. All three places must keep the same numbering.
  switch (type) {
    case 0: return std::string(gradient_shaders::kLinearAlpha);
    case 1: return std::string(gradient_shaders::kLinear);
    case 2: return std::string(gradient_shaders::kRadialAlpha);
    default: return {};
  }
}

// Pairs by index with Alphas. Only the size of the alpha table is sent as the count, so both
// tables must stay equally long.
std::vector<float> AlphaAnchors() { return {0.0f, 0.3f, 0.5f, 0.7f, 1.0f}; }
std::vector<float> Alphas() { return {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}; }

// Key i of `count` sits at i / (count - 1); a lone key sits at 0 rather
// than at 0 / 0.
float AnchorOf(size_t i, size_t count) {
  if (count < 2) return 0.0f;
  // Five keys give 0, 0.25, 0.5, 0.75 and 1.
  return static_cast<float>(i) / static_cast<float>(count - 1);
}

void SetProperties(eng::Material& m, std::vector<eng::Color> colors, std::vector<float> colorAnchors,
                   const std::vector<float>& alphas, const std::vector<float>& alphaAnchors) {
  // Counted before the move below, after which the vector's size can no longer be relied on.
  const int colorCount = static_cast<int>(colors.size());
  m.SetColorArray("_Colors", std::move(colors));
  m.SetFloatArray("_ColorAnchors", std::move(colorAnchors));
  m.SetFloatArray("_Alphas", alphas);
  m.SetFloatArray("_AlphaAnchors", alphaAnchors);
  m.SetInt("_ColorCount", colorCount);
  m.SetInt("_AlphaCount", static_cast<int>(alphas.size()));
}

// Ownership goes to the current engine's database, so callers must not delete the returned
// pointer.
eng::Material* Keep(std::unique_ptr<eng::Material> m) { return eng::Engine::Current().assets().Add(std::move(m)); }
}  // namespace

// ---------------------------------------------------------------- GradientCreator
GradientCreator::GradientCreator(eng::Gradient _gradient, GradientType gradientType)
    : m_gradient(std::move(_gradient)),
      m_shaderName(ShaderNameOf(static_cast<int>(gradientType))),
      m_alphaAnchors(AlphaAnchors()),
      m_alphas(Alphas()) {}

eng::Material* GradientCreator::ExecuteReturn() const {
  const auto& keys = m_gradient.colorKeys();
  std::vector<eng::Color> colors;
  std::vector<float> anchors;
  auto material = std::make_unique<eng::Material>(m_shaderName);
  for (size_t i = 0; i < keys.size(); ++i) {
    colors.push_back(keys[i].color);
    anchors.push_back(AnchorOf(i, keys.size()));
  }
  // With no keys the colour count is 0, for which the gradient shaders use white.
  SetProperties(*material, std::move(colors), std::move(anchors), m_alphas, m_alphaAnchors);
  return Keep(std::move(material));
}

eng::Routine GradientCreator::Execute() const& { co_await eng::NextFrame{}; }

// ---------------------------------------------------------------- GradientUI
GradientUI::GradientUI(eng::Gradient gradient, GradientType type, float delay, Callback onComplete)
    : m_onComplete(std::move(onComplete)),
      m_gradient(std::move(gradient)),
      m_shaderName(ShaderNameOf(static_cast<int>(type))),
      m_alphaAnchors(AlphaAnchors()),
      m_alphas(Alphas()),
      m_delay(delay) {}

GradientUI::GradientUI(eng::Image& _target, eng::Gradient _gradient, GradientType gradientType, float _delay,
                       Callback _onComplete)
    : GradientUI(std::move(_gradient), gradientType, _delay, std::move(_onComplete)) {
  // A delegating constructor cannot initialise members as well, so the target is set in the body;
  // the other target reference stays empty.
  m_target = _target;
}

GradientUI::GradientUI(eng::SpriteRenderer& _target, eng::Gradient _gradient, GradientType gradientType,
                       float _delay, Callback _onComplete)
    : GradientUI(std::move(_gradient), gradientType, _delay, std::move(_onComplete)) {
  m_target2 = _target;
}

eng::Routine GradientUI::Execute() const& { return Run(*this); }
eng::Routine GradientUI::Execute() && { return Run(std::move(*this)); }

// The operation lives in the coroutine's frame, which keeps the key list referenced below valid
// across the waits.
eng::Routine GradientUI::Run(GradientUI op) {
  if (op.m_delay > 0) co_await eng::WaitSeconds{op.m_delay};
  std::vector<eng::Color> colors;
  std::vector<float> colorAnchors;
  // Handed to the asset database only when it is applied, so a target lost
  // meanwhile leaves nothing behind.
  auto mat = std::make_unique<eng::Material>(op.m_shaderName);
  const auto& keys = op.m_gradient.colorKeys();
  for (size_t z = 0; z < keys.size(); ++z) {
    colors.push_back(keys[z].color);
    colorAnchors.push_back(AnchorOf(z, keys.size()));
    // Also waits after the last key, so three keys put the material on in the third frame after
    // the loop starts; with no keys it goes on at once.
    co_await eng::NextFrame{};
  }
  SetProperties(*mat, std::move(colors), std::move(colorAnchors), op.m_alphas, op.m_alphaAnchors);
  if (eng::Image* image = op.m_target.get())
    image->material = Keep(std::move(mat));
  else if (eng::SpriteRenderer* sprite = op.m_target2.get())
    sprite->setMaterial(Keep(std::move(mat)));
  else
    co_return;
  // Reached only when a target got the material; a lost target ends the routine without the
  // callback.
  if (op.m_onComplete) op.m_onComplete();
}

}  // namespace SorvelLibrary::Core::Actions
