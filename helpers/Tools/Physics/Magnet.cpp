/*
 * Draws listed objects toward a point and destroys those that get close enough. The first frame
 * fills the list by layer; each later step of the work happens in MagnetProcess, which moves the
 * items in range and notes the indices of those that arrived or no longer exist. Removal waits
 * until the pass is over, because erasing during it would shift the items still to be visited.
 */
#include "helpers/Tools/Physics/Magnet.hpp"

#include <algorithm>
#include <cmath>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Time.hpp"

namespace SorvelLibrary::Tools::Physics {

using eng::Vector3;

CG_DEFINE_TYPE(Magnet, eng::Behaviour, "Magnet") {
  b.field("m_LayerMask", &Magnet::m_LayerMask, eng::kSerializeField);
  b.field("m_enableMagnet", &Magnet::m_enableMagnet, eng::kSerializeField);
  b.field("distanceToMagnet", &Magnet::distanceToMagnet);
  b.field("distanceToDestroy", &Magnet::distanceToDestroy);
  b.field("speedMagnet", &Magnet::speedMagnet);
  b.field("speedIncreaseMagnet", &Magnet::speedIncreaseMagnet);
  b.field("pullOffset", &Magnet::pullOffset);
}

MagnetItem::MagnetItem(eng::SceneObject& _target) : sceneObject(_target), transform(_target.transform()) {}

namespace {
// The layer is in the mask when setting its bit leaves the mask as it is.
bool Contains(int mask, int layer) {
  // Shifting by a negative amount or by 32 and more is undefined, so such layers are refused
  // first. With mask 5, layer 2 gives 5 | 4 = 5 and is in; layer 1 gives 5 | 2 = 7 and is not.
  if (layer < 0 || layer > 31) return false;
  unsigned m = static_cast<unsigned>(mask);
  return (m | (1u << layer)) == m;
}
}  // namespace

void Magnet::OnFirstFrame() { m_listItems = FindObjectsWithLayers(); }

void Magnet::OnFrame() { MagnetProcess(); }

// The mask is read only here, so changing it after the first frame does not alter the list.
std::vector<MagnetItem> Magnet::FindObjectsWithLayers() const {
  std::vector<MagnetItem> out;
  eng::Engine::Current().visitObjects(false, [&](eng::SceneObject& o) {
    if (Contains(m_LayerMask, o.layer())) out.emplace_back(o);
    return true;
  });
  return out;
}

void Magnet::MagnetProcess() {
  if (!m_enableMagnet) return;
  std::vector<size_t> arrived;
  std::vector<size_t> gone;
  const float dt = eng::Time::deltaTime();
  for (size_t i = 0; i < m_listItems.size(); ++i) {
    MagnetItem& item = m_listItems[i];
    // Destroyed by other code: skipped, and dropped after the pass.
    if (!item.sceneObject || !item.transform) {
      gone.push_back(i);
      continue;
    }
    Vector3 p = item.transform->position();
    Vector3 m = PullPoint();
    float d = std::sqrt((p.x - m.x) * (p.x - m.x) + (p.y - m.y) * (p.y - m.y) + (p.z - m.z) * (p.z - m.z));
    // Items out of range stay listed and keep the speed they have gained.
    if (!(d < distanceToMagnet)) continue;
    if (d < distanceToDestroy) {
      arrived.push_back(i);
      continue;
    }
    // The step is a share of the remaining gap: at speed 3 and dt 0.02 an item 4 units away moves
    // 6%, or 0.24. The clamp at 1 stops a long frame from carrying it past the point.
    float t = std::clamp(dt * item.speed, 0.0f, 1.0f);
    item.transform->setPosition(p + (m - p) * t);
    item.speed += speedIncreaseMagnet;
  }
  if (arrived.empty() && gone.empty()) return;
  std::vector<eng::Ref<eng::SceneObject>> destroy;
  // References are taken before the erasing below makes these indices stale.
  for (size_t i : arrived) destroy.push_back(m_listItems[i].sceneObject);
  // Remove from the back so the indices stay valid.
  std::vector<size_t> all = arrived;
  // An index is in at most one of the two lists, so no slot is erased twice. Indices 4 and 1 sort
  // to 1, 4 and are erased as 4, then 1.
  all.insert(all.end(), gone.begin(), gone.end());
  std::sort(all.begin(), all.end());
  for (size_t k = all.size(); k-- > 0;) m_listItems.erase(m_listItems.begin() + static_cast<long>(all[k]));
  // Checked again because destroying one object may already have taken a later one with it.
  for (auto& o : destroy)
    if (o) eng::Engine::Current().Destroy(o.get());
}

}  // namespace SorvelLibrary::Tools::Physics
