/*
 * Registers the asset base types, which store no fields themselves.
 */
#include "engine/assets/Asset.hpp"

#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(Asset, Object, "Asset") {}
CG_DEFINE_TYPE(SettingsAsset, Asset, "SettingsAsset") {}

}  // namespace eng
