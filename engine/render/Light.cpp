#include "engine/render/Light.hpp"

#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(Light, Behaviour, "Light") {
  b.field("type", &Light::lightType);
  b.field("color", &Light::color);
  b.field("intensity", &Light::intensity);
  b.field("range", &Light::range);
  b.field("spotAngle", &Light::spotAngle);
}

}  // namespace eng
