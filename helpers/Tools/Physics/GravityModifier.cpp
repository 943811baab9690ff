/*
 * Writes one force into the object's ConstantForce on the first frame; changing the fields
 * afterwards does not alter it.
 */
#include "helpers/Tools/Physics/GravityModifier.hpp"

#include "engine/physics3d/ConstantForce.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"

namespace SorvelLibrary::Tools::Physics {

CG_DEFINE_TYPE(GravityModifier, eng::Behaviour, "GravityModifier") {
  b.field("isFloating", &GravityModifier::isFloating);
  b.field("gravityFactor", &GravityModifier::gravityFactor);
}

void GravityModifier::OnFirstFrame() {
  // Replaces whatever gravityFactor was set: gravity of -9.81 on y gives 9.81 upward. This must
  // happen before the force is written below.
  if (isFloating) gravityFactor = -eng::Physics::gravity().y;
  auto* cf = GetComponent<eng::ConstantForce>();
  if (!cf)
    throw eng::MissingReferenceError("There is no 'ConstantForce' attached to the '" + gameObject().name() +
                                     "' object, but GravityModifier needs one");
  cf->relativeForce = {0, gravityFactor, 0};
}

}  // namespace SorvelLibrary::Tools::Physics
