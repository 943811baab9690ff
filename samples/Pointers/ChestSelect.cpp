/*
 * Switches off only the Image component, so this object itself stays active. Both open and parti
 * must be assigned before Chest() runs.
 */
#include "samples/Pointers/ChestSelect.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"

CG_DEFINE_TYPE(ChestSelect, eng::Behaviour, "ChestSelect") {
  b.field("open", &ChestSelect::open);
  b.field("parti", &ChestSelect::parti);
}

void ChestSelect::Chest() {
  if (auto* image = gameObject().GetComponent<eng::Image>()) image->setEnabled(false);
  open->SetActive(true);
  parti->SetActive(true);
}
