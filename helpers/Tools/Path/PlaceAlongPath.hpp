#pragma once
// Places copies of a template along a BezierPath when it is created, so rows
// of coins, lamps or kerbs follow the path's own arc-length sampling instead
// of positions a generator worked out once (which drift when the path changes).
//
// Copy i sits at distance offset.z + i * spacing along the path, moved by
// offset.x to the right of the direction of travel and offset.y up (in the
// path's frame at that point), turned by the path's rotation there times the
// template root's own rotation. The copies become children of this object
// (keep it at the origin: their world poses are set directly) and are not
// saved with the scene: they are made again on every load.
#include <cstddef>
#include <vector>

#include "engine/identity/Object.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {
class SceneObject;
}

namespace SorvelLibrary::Tools::Paths {

class BezierPath;

class PlaceAlongPath : public eng::Behaviour {
  CG_OBJECT(PlaceAlongPath)
 public:
  eng::Ref<eng::SceneObject> template_;  // stored as "template": an object template path
  eng::Ref<BezierPath> path;
  float spacing = 1;
  eng::Vector3 offset;  // x right, y up, z along the path (the first copy's distance)
  // Copies to make; 0 fills the path from offset.z to its end (a closed path:
  // once round, the start not repeated).
  int count = 0;

  void OnCreate() override;

  // The distances along `path` the copies go to; throws, naming this object
  // and the field at fault, on a bad spacing or count or when the copies
  // (objectsPerCopy each) and the objects already in the scene would pass
  // the load's object budget (AssetDatabase::kMaxLoadObjects).
  std::vector<float> Distances(std::size_t objectsPerCopy) const;
};

}  // namespace SorvelLibrary::Tools::Paths
