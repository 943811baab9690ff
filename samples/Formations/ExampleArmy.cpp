#include "samples/Formations/ExampleArmy.hpp"

#include "engine/math/Quaternion.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Time.hpp"

CG_DEFINE_TYPE(ExampleArmy, eng::Behaviour, "ExampleArmy") {
  b.field("_unitTemplate", &ExampleArmy::_unitTemplate, eng::kSerializeField);
  b.field("_unitSpeed", &ExampleArmy::_unitSpeed, eng::kSerializeField);
  // The units, the points and the parent are state of one run: a clone or a
  // scene file never shares another army's units.
}

FormationBase* ExampleArmy::Formation() {
  if (!_formation) _formation = GetComponent<FormationBase>();
  return _formation.get();
}

void ExampleArmy::OnCreate() { _parent = &eng::Engine::Of(*this)->CreateObject("Unit Parent")->transform(); }

void ExampleArmy::OnFrame() {
  Formation();
  // A missing formation is a scene-data error: the reference reports it.
  FormationBase& formation = *_formation;
  _points.clear();  // keeps its capacity: no allocation once the army has its size
  for (const eng::Vector3& p : formation.EvaluatePoints()) _points.push_back(p);
  SetUpUnits();
  const eng::Vector3 own = transform().position();
  const float step = _unitSpeed * eng::Time::deltaTime();
  for (size_t i = 0; i < _spawnedUnits.size(); ++i) {
    // A unit destroyed by someone else keeps its place in the list; skip it.
    eng::SceneObject* u = _spawnedUnits[i].get();
    if (!u) continue;
    eng::Transform& t = u->transform();
    t.setPosition(eng::Vector3::MoveTowards(t.position(), own + _points[i], step));
  }
}

void ExampleArmy::SetUpUnits() {
  eng::Engine& e = *eng::Engine::Of(*this);
  const size_t have = _spawnedUnits.size(), want = _points.size();
  if (want > have) {
    const eng::SceneObject& unitTemplate = *_unitTemplate;
    const eng::Vector3 own = transform().position();
    for (size_t i = have; i < want; ++i) {
      eng::SceneObject* u = e.Clone(unitTemplate, _parent.get());
      u->transform().setPosition(own + _points[i]);
      u->transform().setRotation(eng::Quaternion::identity());
      _spawnedUnits.emplace_back(u);
    }
  } else {
    for (size_t n = have - want; n > 0; --n) {
      eng::Ref<eng::SceneObject> last = std::move(_spawnedUnits.back());
      _spawnedUnits.pop_back();
      if (last) e.Destroy(last.get());
    }
  }
}
