/*
 * Clones a template at computed distances along a path and puts the clones under this object.
 * OnCreate counts the template's objects, has Distances turn spacing, count and offset.z into a
 * list, then makes one clone per entry. Distances throws on a rejected setting before the first
 * clone exists, so no partial row is left behind. OnCreate also relies on that call for a valid
 * path and a running engine, so it must come first.
 */
#include "helpers/Tools/Path/PlaceAlongPath.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "helpers/Tools/Path/BezierPath.hpp"

namespace SorvelLibrary::Tools::Paths {

using eng::Quaternion;
using eng::SceneObject;
using eng::Vector3;

CG_DEFINE_TYPE(PlaceAlongPath, eng::Behaviour, "PlaceAlongPath") {
  b.designerTime();  // a preview shows the placed copies
  b.field("template", &PlaceAlongPath::template_);
  b.field("path", &PlaceAlongPath::path);
  b.field("spacing", &PlaceAlongPath::spacing);
  b.field("offset", &PlaceAlongPath::offset);
  b.field("count", &PlaceAlongPath::count);
}

namespace {
// A leaf counts 1; a root with two children, one of which has a child of its own, counts 4.
std::size_t ObjectsIn(const eng::Transform& t) {
  std::size_t n = 1;
  for (const eng::Transform* c : t.children()) n += ObjectsIn(*c);
  return n;
}
// Adds the flag to those already set, on the whole subtree, since the flags are held per object.
void MarkNotSaved(eng::Transform& t) {
  t.gameObject().setHideFlags(t.gameObject().hideFlags() | eng::HideFlags::DontSave);
  for (eng::Transform* c : t.children()) MarkNotSaved(*c);
}
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
}  // namespace

std::vector<float> PlaceAlongPath::Distances(std::size_t objectsPerCopy) const {
  const std::string who = "PlaceAlongPath on '" + gameObject().name() + "': ";
  if (!path) throw std::runtime_error(who + "path: no BezierPath given");
  if (!path->valid()) throw std::runtime_error(who + "path: '" + path->gameObject().name() + "' is not a valid path");
  if (count < 0) throw std::runtime_error(who + "count: " + std::to_string(count) + " is negative");
  // The negated test also turns away NaN. A single copy has no neighbour, so with count 1 a zero
  // or negative spacing passes.
  if (count != 1 && !(spacing > 0 && std::isfinite(spacing)))
    throw std::runtime_error(who + "spacing: " + Number(spacing) + " must be a positive number");
  const double length = path->length(), start = offset.z;
  // Worked out in double first: a tiny spacing must fail the budget, not overflow.
  double copies = count;
  // With length 10, offset.z 0 and spacing 2.5, an open path gets floor(4) + 1 = 5 copies, the
  // last at 10. A closed one gets ceil(4) = 4, since a copy at 10 would land on the first. An open
  // path whose offset.z lies past its end gets none.
  if (count == 0) {
    const double room = path->isClosed ? length : length - start;
    // A hair of slack so a spacing that divides the length exactly keeps its last copy.
    copies = room < 0 ? 0 : path->isClosed ? std::ceil(room / spacing - 1e-4) : std::floor(room / spacing + 1e-4) + 1;
  }
  const double objects = copies * static_cast<double>(objectsPerCopy);
  // The load's budget, counted from what the scene already holds: the load's
  // own count is over by the time creation steps run, and many rows must not
  // each get a fresh budget.
  const std::size_t inScene = gameObject().scene() ? gameObject().scene()->objects().size() : 0;
  try {
    eng::Engine* engine = eng::Engine::Of(*this);
    if (!engine) throw std::runtime_error("not in a running engine's scene");
    eng::AssetDatabase& db = engine->assets();
    eng::AssetDatabase::LoadScope load(db);
    db.TakeLoadObjects(inScene);
    // One above the limit is still over it, and capping there keeps the cast to size_t in range
    // however large the product is.
    const double cap = static_cast<double>(eng::AssetDatabase::kMaxLoadObjects) + 1;
    db.TakeLoadObjects(static_cast<std::size_t>(std::min(objects, cap)));
  } catch (const std::exception& e) {
    // Names the field that decided the number: spacing when the path is being filled, count
    // otherwise.
    throw std::runtime_error(who + (count == 0 ? "spacing: " + Number(spacing) : "count: " + std::to_string(count)) +
                             " asks for " + Number(copies) + " copies of " + std::to_string(objectsPerCopy) +
                             " object(s) beside the scene's " + std::to_string(inScene) + ": " + e.what());
  }
  std::vector<float> out(static_cast<std::size_t>(copies));
  // Multiplied out from i in double rather than summed, so rounding does not build up along a long
  // row.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(start + static_cast<double>(i) * static_cast<double>(spacing));
  return out;
}

void PlaceAlongPath::OnCreate() {
  if (!template_)
    throw std::runtime_error("PlaceAlongPath on '" + gameObject().name() + "': template: no template given");
  const SceneObject& model = *template_;
  const std::vector<float> at = Distances(ObjectsIn(model.transform()));
  // On a closed path a positive offset.z can push distances past the length: length 10, offset.z 3
  // and spacing 2.5 end at 10.5, which Loop carries round to 0.5.
  const auto end = path->isClosed ? EndOfPathInstruction::Loop : EndOfPathInstruction::Stop;
  const Quaternion own = model.transform().localRotation();
  // The z part is left out because it is already in the distances.
  const Vector3 side{offset.x, offset.y, 0};
  eng::Engine& engine = *eng::Engine::Of(*this);  // Distances made sure there is one
  for (std::size_t i = 0; i < at.size(); ++i) {
    const Quaternion turn = path->GetRotationAtDistance(at[i], end);
    // The offset is turned into the path's frame before it is added. The template's own rotation
    // applies first, then the path's.
    SceneObject* copy = engine.Clone(model, path->GetPointAtDistance(at[i], end) + turn * side, turn * own,
                                     &transform());
    copy->setName(model.name() + " " + std::to_string(i));
    MarkNotSaved(copy->transform());  // made on every load, so never written back
  }
}

}  // namespace SorvelLibrary::Tools::Paths
