/*
 * Forwards open and close requests by id to matching panels in the serialized list. The scan
 * doesn't stop at a match, so panels sharing an id switch together.
 */
#include "core/screens/HudManager.hpp"

#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(HudManager, eng::Behaviour, "HudManager") {
  Singleton<HudManager>::ReflectSingleton(b);
  b.field("m_Screens", &HudManager::m_Screens);
}

void HudManager::OpenScreen(eScreens i_Screen) {
  for (const eng::Ref<HudBase>& panel : m_Screens)
    if (panel->Screen == i_Screen) panel->OpenScreen();
}

void HudManager::CloseScreen(eScreens i_Screen) {
  for (const eng::Ref<HudBase>& panel : m_Screens)
    if (panel->Screen == i_Screen) panel->CloseScreen();
}
