#pragma once
// Inside the glTF reader: what its parts in other files share. Only files
// that include tinygltf themselves use it.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/GltfModel.hpp"

namespace tinygltf {
class Model;
}

namespace eng {

// Accessor `accessor` as floats (normalised integers scaled, non-finite
// values 0), `*components` a element; throws naming `what` on a bad
// accessor or more than `maxCount` elements.
std::vector<float> GltfAccessorFloats(const tinygltf::Model& m, int accessor, const std::string& what, size_t maxCount,
                                      int* components);

// The model's animations into out.animations (GltfAnimationRead.cpp).
void ReadGltfAnimations(const tinygltf::Model& m, const GltfLimits& lim, GltfModelData& out);

}  // namespace eng
