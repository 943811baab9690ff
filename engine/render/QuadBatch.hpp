#pragma once
// The quads of the 2D batcher, on the CPU: a sprite's four corners, or one
// quad per live particle of a particle system. World sprites, masks, canvas
// particles and world particles all go through these two, so they batch and
// sort as one kind of item.
#include <cstdint>
#include <vector>

#include "engine/math/Bounds.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/DrawList.hpp"

namespace eng {

class ParticleSystem;

// Corners counter-clockwise from the bottom-left; `local` spans the sprite (0..1).
void PushQuad(std::vector<DrawVertex>& v, std::vector<uint32_t>& idx, const Vector2 c[4], Rect uv, Color col,
              Rect local = {0, 0, 1, 1});

// A quad per live particle, in the system's order (oldest first, so newer
// ones draw on top): centre, size and rotation moved to world space, colour
// and size over lifetime applied. `uv` is the sprite's texture rectangle;
// the quad is `aspect` (height / width) times as tall as wide. Returns the
// number of indices added.
uint32_t AppendParticleQuads(const ParticleSystem& ps, Rect uv, float aspect, std::vector<DrawVertex>& v,
                             std::vector<uint32_t>& idx);

}  // namespace eng
