/*
 * Connects the designer's table to the pools: each id gets a parent object and a Pool whose
 * creation function clones the template below that parent. Prebake builds them all at once, while
 * SpawnObject installs a missing one on demand. Pool only records which objects are free, so this
 * class switches them on when handed out and off when given back. A missing template surfaces as
 * an exception from Pool, because the clone function then returns null.
 */
#include "core/pools/PoolManager.hpp"

#include <stdexcept>
#include <string>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

CG_DEFINE_TYPE(PoolDefinition, void, "PoolDefinition") {
  b.field("Template", &PoolDefinition::Template);
  b.field("Quantity", &PoolDefinition::Quantity);
}
CG_DEFINE_TYPE(PoolItemDefinitions, void, "PoolItemDefinitions") { ReflectLists(b); }
CG_DEFINE_TYPE(PoolManager, eng::Behaviour, "PoolManager") {
  Singleton<PoolManager>::ReflectSingleton(b);
  b.field("PoolItems", &PoolManager::PoolItems);
  b.field("AllPools", &PoolManager::AllPools);
  b.field("m_Holder", &PoolManager::m_Holder);
  b.field("TypeLoad", &PoolManager::TypeLoad);
}

namespace {
std::string IdText(ePoolItem id) { return std::to_string(static_cast<int32_t>(id)); }

const PoolDefinition& DefinitionFor(const PoolItemDefinitions& items, ePoolItem id) {
  if (!items.ContainsKey(id))
    throw std::out_of_range("PoolManager: no pool and no pool definition for ePoolItem " + IdText(id));
  return items.at(id);
}
}  // namespace

void PoolManager::OnAwakeEvent() {
  Singleton<PoolManager>::OnAwakeEvent();
  if (TypeLoad != SceneType::DontDestroy) return;
  eng::Engine& engine = eng::Engine::Current();
  // Only the instance is kept across loads; another manager asks for its own removal and stops
  // here.
  if (Instance() != this) {
    engine.Destroy(this);
    return;
  }
  engine.DontDestroyOnLoad(gameObject());
}

void PoolManager::Prebake() {
  eng::Engine& engine = eng::Engine::Current();
  // The pools go first, because PoolInstaller refuses an id that is still registered.
  AllPools.Clear();
  if (m_Holder) engine.DestroyImmediate(&m_Holder->gameObject());
  eng::SceneObject* holder = engine.CreateObject("PoolHolder");
  holder->transform().SetParent(&transform(), true);
  // Must be set before the loop, since PoolInstaller hangs each pool's parent under m_Holder.
  m_Holder = &holder->transform();
  for (auto& [id, definition] : PoolItems) PoolInstaller(definition.Template, definition.Quantity, id);
}

void PoolManager::PoolInstaller(const eng::Ref<eng::SceneObject>& i_Template, int size, ePoolItem idGroup) {
  // Checked first, so that a refused pool leaves no objects behind.
  if (AllPools.ContainsKey(idGroup))
    throw std::invalid_argument("PoolManager: ePoolItem " + IdText(idGroup) + " already has a pool");
  eng::Engine& engine = eng::Engine::Current();
  eng::SceneObject* poolObject = engine.CreateObject(i_Template->name() + " Pool");
  poolObject->transform().SetParent(m_Holder.get(), true);
  eng::Ref<eng::SceneObject> root(poolObject);
  eng::Ref<eng::SceneObject> tmpl = i_Template;
  // The function stays in the pool and runs again whenever it grows, long after this call, so it
  // holds its own references to the template and the parent. The constructor already makes the
  // first copies, so the pool is registered only once it is filled.
  Pool pool([tmpl, root] { return InstantiateObject(tmpl.get(), root.get()); }, size);
  AllPools.Add(idGroup, std::move(pool));
}

eng::SceneObject* PoolManager::SpawnObject(ePoolItem idGroup) {
  if (!AllPools.ContainsKey(idGroup)) {
    // Installs a single inactive copy whatever the definition's Quantity says; that copy is free
    // and waits for the next call.
    PoolInstaller(DefinitionFor(PoolItems, idGroup).Template, 1, idGroup);
    return nullptr;
  }
  // Used only by a pool without a creation function of its own (one that
  // came back from stored data).
  auto fallback = [this, idGroup] {
    // Copies made this way hang directly under the holder, not under a parent of their own pool.
    eng::SceneObject* holder = m_Holder ? &m_Holder->gameObject() : nullptr;
    return InstantiateObject(DefinitionFor(PoolItems, idGroup).Template.get(), holder);
  };
  eng::SceneObject* item = AllPools.at(idGroup).GetFromPool(fallback);
  item->SetActive(true);
  return item;
}

void PoolManager::BackToPool(eng::SceneObject* item, ePoolItem idGroup) {
  if (!item) {
    eng::Log::Error("PoolManager: BackToPool was given no object (ePoolItem " + IdText(idGroup) + ")");
    return;
  }
  // An id without a pool leaves the object as it is, still active.
  if (!AllPools.ContainsKey(idGroup)) return;
  item->SetActive(false);
  AllPools.at(idGroup).BackToPool(item);
}

eng::SceneObject* PoolManager::InstantiateObject(const eng::SceneObject* i_Template, eng::SceneObject* rootTransform) {
  if (!i_Template) {
    eng::Log::Error("You should reference the Prefab from the Asset Menu and not from the Scene hierarchy!");
    return nullptr;
  }
  eng::SceneObject* copy = eng::Engine::Current().Clone(*i_Template);
  if (rootTransform) copy->transform().SetParent(&rootTransform->transform(), true);
  copy->SetActive(false);
  return copy;
}
