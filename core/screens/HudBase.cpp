/*
 * Opens and closes a HUD panel by activating or deactivating its own object; overrides can replace
 * either step.
 */
#include "core/screens/HudBase.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"

CG_DEFINE_TYPE(HudBase, eng::Behaviour, "HudBase") { b.field("Screen", &HudBase::Screen); }

void HudBase::OpenScreen() { gameObject().SetActive(true); }
void HudBase::CloseScreen() { gameObject().SetActive(false); }
