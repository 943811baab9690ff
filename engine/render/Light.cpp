/*
 * Describes a light's fields to the reflection system and keeps the RenderRegistry's list in step
 * with the component: added when enabled, removed when disabled, and nothing done when no registry
 * is returned.
 */
#include "engine/render/Light.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/render/RenderRegistry.hpp"

namespace eng {

CG_DEFINE_TYPE(Light, Behaviour, "Light") {
  b.designerTime();  // drawn in a designer-time load
  b.field("lightType", &Light::lightType);
  b.field("color", &Light::color);
  b.field("intensity", &Light::intensity);
  b.field("range", &Light::range);
  b.field("spotAngle", &Light::spotAngle);
  b.field("shadows", &Light::shadows);
}

void Light::OnEnabled() {
  if (auto* r = RenderRegistry::Get()) r->Add(*this);
}
void Light::OnDisabled() {
  if (auto* r = RenderRegistry::Find()) r->Remove(*this);
}

}  // namespace eng
