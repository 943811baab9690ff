/*
 * Registers MeshFilter for reflection, exposing sharedMesh under the name "mesh".
 */
#include "engine/render/MeshFilter.hpp"

#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(MeshFilter, Component, "MeshFilter") { b.field("mesh", &MeshFilter::sharedMesh); }

}  // namespace eng
