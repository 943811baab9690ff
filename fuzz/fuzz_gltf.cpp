// Feeds arbitrary bytes to the glTF model reader (text and binary). Beyond
// "no crash, no sanitizer report": a model it accepts has only valid meshes,
// and every node index it gives is in range. External files are refused (no
// reader), so embedded buffers and images are what gets exercised. The JSON
// nesting limit runs first on every input (corpus: deep-extras.gltf).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "engine/render/GltfModel.hpp"
#include "engine/render/Mesh.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eng::GltfLimits limits;
  limits.maxFileBytes = 1u << 20;
  limits.maxImageSide = 256;
  limits.maxImagePixels = 1u << 16;
  limits.maxVertices = 1u << 16;
  limits.maxIndices = 1u << 18;
  try {
    eng::GltfModelData m = eng::ParseGltf(data, size, nullptr, limits);
    for (const auto& mesh : m.meshes)
      if (mesh && !mesh->Validate().empty()) std::abort();
    for (const auto& n : m.nodes) {
      if (n.mesh >= static_cast<int>(m.meshes.size())) std::abort();
      if (n.camera >= static_cast<int>(m.cameras.size()) || n.light >= static_cast<int>(m.lights.size())) std::abort();
      for (int c : n.children)
        if (c < 0 || c >= static_cast<int>(m.nodes.size())) std::abort();
    }
    for (int r : m.roots)
      if (r < 0 || r >= static_cast<int>(m.nodes.size())) std::abort();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
