#include "engine/render/MeshRenderer.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/render/BoundsUtil.hpp"

namespace eng {

CG_DEFINE_TYPE(MeshRenderer, Renderer, "MeshRenderer") { b.field("localBounds", &MeshRenderer::localBounds); }

Bounds MeshRenderer::bounds() const { return WorldBounds(transform(), localBounds); }

}  // namespace eng
