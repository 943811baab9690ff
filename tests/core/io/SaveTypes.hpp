/*
 * Declares the data that the save-file tests work on: one asset with a single counter, and one
 * that mixes scalars, an enum, a bit list, a nested record, a keyed table and references. The
 * types carry no logic beyond equality on the nested record.
 */
#pragma once
// Settings assets with every kind of stored field, for the save-file tests.
#include <cstdint>
#include <string>
#include <vector>

#include "core/SerializedDictionary.hpp"
#include "engine/assets/Asset.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/SceneObject.hpp"

namespace io_test {

class CounterSave : public eng::SettingsAsset {
  CG_OBJECT(CounterSave)
 public:
  int32_t value = 0;
};

enum class Slot : int32_t { A = 0, B = 1, C = 2 };

class SlotTable : public SerializedDictionary<Slot, float> {
  CG_RECORD(SlotTable)
};

struct Inner {
  CG_RECORD(Inner)
 public:
  std::string label;
  std::vector<int32_t> list;
  bool operator==(const Inner&) const = default;
};

class RichSave : public eng::SettingsAsset {
  CG_OBJECT(RichSave)
 public:
  int32_t level = 1;
  float speed = 2;
  std::string title = "t";
  bool flag = false;
  uint8_t small = 0;
  Slot slot = Slot::A;
  // std::vector<bool> packs its elements and hands out proxies instead of bool&, so code that goes
  // through element references needs a separate path for it.
  std::vector<bool> bits;
  eng::Vector3 where{1, 2, 3};
  Inner inner;
  SlotTable table;
  eng::Ref<eng::AudioClip> clip;
  eng::Ref<eng::SceneObject> target;
};

}  // namespace io_test
