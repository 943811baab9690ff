#pragma once
// The phone layout rule the scene tests share: everything the player reads or
// touches (every Text, every UI graphic that takes pointer hits, and any graphic
// named in `panels`, whose text is drawn into its sprite) lies inside the
// screen's safe area, within `slack` pixels. Other images may bleed; a graphic
// shrunk to nothing draws nothing and is not looked at.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace apptest {

inline std::string PathOf(const eng::SceneObject& o) {
  std::string p = o.name();
  for (eng::Transform* t = o.transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

inline std::string Describe(const eng::Rect& r) {
  std::ostringstream s;
  s << "x=" << r.x << " y=" << r.y << " w=" << r.width << " h=" << r.height;
  return s.str();
}

// What breaks the rule now, one line per object: its path and its rectangle.
inline std::vector<std::string> OutsideSafeArea(eng::Engine& e, float slack,
                                                const std::set<std::string>& panels = {}) {
  std::vector<std::string> out;
  const eng::Rect safe = eng::Screen::safeArea();
  e.visitObjects(false, [&](eng::SceneObject& o) {
    auto* g = o.GetComponent<eng::Graphic>();
    auto* rt = o.GetComponent<eng::RectTransform>();
    if (!g || !rt || !g->isActiveAndEnabled() || !o.GetComponentInParent<eng::Canvas>()) return true;
    if (!dynamic_cast<eng::Text*>(g) && !g->raycastTarget && !panels.contains(o.name())) return true;
    eng::Vector3 c[4];
    rt->GetWorldCorners(c);
    const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
    if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) return true;
    if (x0 >= safe.x - slack && y0 >= safe.y - slack && x1 <= safe.x + safe.width + slack &&
        y1 <= safe.y + safe.height + slack)
      return true;
    out.push_back(PathOf(o) + " at " + Describe({x0, y0, x1 - x0, y1 - y0}));
    return true;
  });
  return out;
}

}  // namespace apptest
