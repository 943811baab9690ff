#include "engine/assets/Asset.hpp"

#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(Asset, Object, "Asset") {}
CG_DEFINE_TYPE(ScriptableObject, Asset, "ScriptableObject") {}

}  // namespace eng
