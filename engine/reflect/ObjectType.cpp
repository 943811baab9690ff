// The reflected side of Object: its registry entry and its text form.
#include "engine/identity/Object.hpp"
#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(Object, void, "Object") {}

std::string Object::ToString() const {
  std::string t = type().name();
  auto p = t.rfind("::");
  if (p != std::string::npos) t = t.substr(p + 2);
  return name_ + " (" + t + ")";
}

void ThrowMissingReference(const TypeInfo& (*staticType)()) { ThrowMissingReference(staticType().name().c_str()); }

}  // namespace eng
