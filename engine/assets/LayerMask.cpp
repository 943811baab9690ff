/*
 * Turns layer names into bit masks through the current project's table; a name that table lacks
 * adds no bit.
 */
#include "engine/scene/LayerMask.hpp"

#include "engine/assets/Project.hpp"

namespace eng {

int LayerMask::NameToLayer(std::string_view name) { return Project::Current().NameToLayer(name); }

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int m = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    if (l >= 0) m |= 1 << l;
  }
  return m;
}

}  // namespace eng
