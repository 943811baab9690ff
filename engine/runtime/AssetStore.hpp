#pragma once
// The part of the asset database the engine itself needs. The database lives
// a layer above (assets) and implements this; the engine owns it.
#include <vector>

namespace eng {

class Object;

class AssetStore {
 public:
  virtual ~AssetStore() = default;
  virtual std::vector<Object*> loadedObjects() const = 0;
  virtual void Unload(Object* asset) = 0;
};

}  // namespace eng
