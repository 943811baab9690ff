#include "engine/render/ParticleSystem.hpp"

#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(ParticleSystem, Behaviour, "ParticleSystem") {
  b.field("playOnAwake", &ParticleSystem::playOnAwake);
  b.field("loop", &ParticleSystem::loop);
  b.field("duration", &ParticleSystem::duration);
}

}  // namespace eng
