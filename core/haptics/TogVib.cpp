#include "core/haptics/TogVib.hpp"

#include "core/storage/StorageManager.hpp"
#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(TogVib, eng::Behaviour, "TogVib") {
  b.field("m_ButtonSprite", &TogVib::m_ButtonSprite);
  b.field("m_Button", &TogVib::m_Button);
  b.field("m_OnSprite", &TogVib::m_OnSprite);
  b.field("m_OffSprite", &TogVib::m_OffSprite);
}

void TogVib::OnEnabled() {
  UpdateButton();
  m_Button->onClick.Add(this, &TogVib::OnButtonPress);
}

void TogVib::OnDisabled() {
  // Only this behaviour's listener: others on the same button keep theirs.
  // On a scene unload the button may already be gone, and its listeners with it.
  if (m_Button) m_Button->onClick.Remove(this, &TogVib::OnButtonPress);
}

void TogVib::OnButtonPress() {
  StorageManager* storage = StorageManager::Instance();
  storage->SetHapticsOn(!storage->HapticsOn());
  UpdateButton();
}

void TogVib::UpdateButton() {
  m_ButtonSprite->sprite = StorageManager::Instance()->HapticsOn() ? m_OnSprite : m_OffSprite;
}
