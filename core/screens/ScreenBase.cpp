/*
 * Registers the screen type and stores its game state by name.
 */
#include "core/screens/ScreenBase.hpp"

#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(ScreenBase, eng::Behaviour, "ScreenBase") { b.field("ScreenState", &ScreenBase::ScreenState); }
