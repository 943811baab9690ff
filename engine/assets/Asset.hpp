#pragma once
// Assets: objects owned by the asset database, referenced by path.
#include <string>

#include "engine/identity/Object.hpp"
#include "engine/reflect/TypeInfo.hpp"

namespace eng {

class Asset : public Object {
  CG_OBJECT(Asset)
 public:
  // Path relative to the assets root; empty for assets made at run time.
  const std::string& assetPath() const { return assetPath_; }

 private:
  friend class AssetDatabase;
  std::string assetPath_;
};

// A designer-edited data asset (settings asset), loadable by type from the
// resources folder. Files: resources/**/*.asset.json, {"type": T, "fields": {...}}.
class SettingsAsset : public Asset {
  CG_OBJECT(SettingsAsset)
 public:
  // Serialization callbacks around storing and loading.
  virtual void OnBeforeSerialize() {}
  virtual void OnAfterDeserialize() {}
  virtual void OnEnable() {}
};

}  // namespace eng
