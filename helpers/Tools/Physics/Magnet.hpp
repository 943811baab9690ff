#pragma once
// Pulls the active objects of chosen layers that come within a radius toward
// the magnet, faster every pulled frame, and destroys each on arrival. The
// candidates are gathered once, on the magnet's first frame. `pullOffset`
// (world units) moves the point they are pulled to and measured from off
// the magnet's own position: a magnet on a character's feet pulls to its body.
#include <vector>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"

namespace SorvelLibrary::Tools::Physics {

class MagnetItem {
 public:
  explicit MagnetItem(eng::SceneObject& _target);
  eng::Ref<eng::SceneObject> sceneObject;
  eng::Ref<eng::Transform> transform;
  float speed = 3;
};

class Magnet : public eng::Behaviour {
  CG_OBJECT(Magnet)
 public:
  float distanceToMagnet = 5;
  float distanceToDestroy = 0.1f;
  // Stored for designers; every item starts at speed 3 whatever it holds.
  float speedMagnet = 3;
  float speedIncreaseMagnet = 0.1f;
  eng::Vector3 pullOffset{0, 0, 0};

  eng::Vector3 PullPoint() const { return transform().position() + pullOffset; }

  int layerMask() const { return m_LayerMask; }
  void setLayerMask(int mask) { m_LayerMask = mask; }
  bool enableMagnet() const { return m_enableMagnet; }
  void setEnableMagnet(bool on) { m_enableMagnet = on; }
  const std::vector<MagnetItem>& items() const { return m_listItems; }

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  std::vector<MagnetItem> FindObjectsWithLayers() const;
  void MagnetProcess();

  int m_LayerMask = -1;
  bool m_enableMagnet = false;
  std::vector<MagnetItem> m_listItems;
};

}  // namespace SorvelLibrary::Tools::Physics
