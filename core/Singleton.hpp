/*
 * Keeps one static reference per deriving type, filled in three ways. Singleton searches the scene
 * or builds an object on demand, and its creation step removes a second instance; MonoSingleton
 * hands out only what its creation step stored; SingletonScriptableObject searches for an asset
 * and caches it. Both behaviour variants seal OnCreate, so a deriving class puts its setup into
 * OnAwakeEvent or Init, which run after the instance is registered.
 */
#pragma once
// The singleton family: one reachable instance per deriving class.
//   Singleton<T>                 behaviour; finds or creates its instance, removes duplicates
//   SorvelLibrary::Core::MonoSingleton<T>   the last created instance registers itself
//   SingletonScriptableObject<T> a settings asset taken from loaded assets or the resources folder
#include <string>

#include "engine/assets/Asset.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/reflect/TypeInfo.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

class ISingelton {
 public:
  virtual ~ISingelton() = default;
  virtual bool IsSingletonLogsEnabled() const = 0;
  virtual void setIsSingletonLogsEnabled(bool value) = 0;
};

template <class T>
class SingletonBase : public eng::Behaviour {
 protected:
  void OnCreate() override {}
};

template <class T>
class Singleton : public SingletonBase<Singleton<T>>, public ISingelton {
 public:
  bool DontDestroyLoad = false;

  static T* Instance() {
    if (T* live = s_Instance.get()) return live;
    eng::Engine& engine = eng::Engine::Current();
    T* found = engine.FindObjectOfType<T>();
    // Caches the instance even if its OnCreate has not run yet. When that step comes, it finds
    // itself registered, passes the duplicate check and still does its setup.
    s_Instance = found;
    const std::string& typeName = T::StaticType().name();
    if (found) {
      if (found->IsSingletonLogsEnabled())
        eng::Log::Info("[Singleton] Found instance of '" + typeName + "': " + found->gameObject().name());
      return found;
    }
    // Tested after the search, so an existing instance is still returned while this is set; only
    // the creation of a new object is held back. Callers must expect null here.
    if (applicationIsQuitting) {
      eng::Log::Warning("[Singleton] IsQuitting Instance '" + typeName + "' is null, returning.");
      return nullptr;
    }
    eng::SceneObject* go = engine.CreateObject();
    T* created = go->AddComponent<T>();  // its creation step registers it
    s_Instance = created;
    go->setName("[Singleton] " + typeName);
    eng::Log::Info("[Singleton] An instance of '" + typeName + "' was created: " + go->ToString());
    return created;
  }
  static bool IsInstanceNull() { return s_Instance.get() == nullptr; }

  bool IsSingletonLogsEnabled() const override { return m_IsSingletonLogsEnabled; }
  void setIsSingletonLogsEnabled(bool value) override { m_IsSingletonLogsEnabled = value; }

  void OnCreate() final {
    if (!s_Instance) {
      s_Instance = this->gameObject().template GetComponent<T>();
    } else if (s_Instance.get() != static_cast<void*>(this)) {
      // Lets the deriving class's other callbacks recognise a duplicate, as
      // CameraManager::OnEnabled does. The whole object is destroyed, not just this component, and
      // the return keeps OnAwakeEvent from running on it.
      m_IsDestroyed = true;
      eng::Engine::Current().Destroy(&this->gameObject());
      return;
    }
    if (DontDestroyLoad) setDontDestroyOnLoad();
    OnAwakeEvent();
  }

  // Stored fields of the family, for the deriving class's registration.
  template <class D>
  static void ReflectSingleton(eng::TypeBuilder<D>& b) {
    b.field("DontDestroyLoad", &Singleton::DontDestroyLoad);
    b.field("m_IsSingletonLogsEnabled", &Singleton::m_IsSingletonLogsEnabled, eng::kHidden);
  }

 protected:
  virtual void OnAwakeEvent() {}
  void setDontDestroyOnLoad() {
    DontDestroyLoad = true;
    // Detached before it is marked, so that a parent removed with its scene does not take this
    // object along.
    if (this->transform().parent()) this->transform().SetParent(nullptr, true);
    eng::Engine::Current().DontDestroyOnLoad(this->gameObject());
  }

  bool m_IsDestroyed = false;
  inline static bool applicationIsQuittingFlag = false;
  inline static bool applicationIsQuitting = false;

 private:
  bool m_IsSingletonLogsEnabled = false;
  std::string emptyTitle = "";
  inline static eng::Ref<T> s_Instance;
  struct LockObject {};  // a plain object; nothing takes it (everything runs on the main thread)
  inline static const LockObject _lock{};
};

namespace SorvelLibrary::Core {

template <class T>
class MonoSingleton : public eng::Behaviour {
 public:
  // Neither searches nor creates. Each call without a live instance logs an error and returns
  // null, so code that polls should ask IsInstanceNull first.
  static T* Instance() {
    if (!_instance) eng::Log::Error(T::StaticType().name() + " is NULL");
    return _instance.get();
  }
  // Whether no live instance is registered; unlike Instance, never logs.
  static bool IsInstanceNull() { return !_instance; }
  void OnCreate() final {
    // Overwrites without a check: after A and then B are created, Instance returns B while A lives
    // on. Nothing here registers A again if B goes away.
    _instance = static_cast<T*>(this);
    Init();
  }

 protected:
  virtual void Init() {}

 private:
  inline static eng::Ref<T> _instance;
};

}  // namespace SorvelLibrary::Core

template <class T>
class SingletonScriptableObject : public eng::SettingsAsset {
 public:
  static T* Instance() {
    if (T* live = s_Instance.get()) return live;
    eng::Engine& engine = eng::Engine::Current();
    std::vector<T*> list = engine.FindObjectsOfTypeAll<T>();
    // The resources are searched only when no object of the type is loaded already.
    if (list.empty()) {
      for (eng::Object* o : engine.assets().LoadAllResources(T::StaticType(), ""))
        if (auto* t = dynamic_cast<T*>(o)) list.push_back(t);
    }
    // Once cached, later calls return early, so two assets are reported by the search that found
    // them and not on each access. With nothing found, the next call searches and logs again.
    if (!list.empty() && list.front()) s_Instance = list.front();
    const std::string& typeName = T::StaticType().name();
    if (list.size() >= 2)
      eng::Log::Error("[SingletonScriptableObject] You have more than 1 object of type - " + typeName +
                      ". Choosing first.");
    if (list.empty())
      eng::Log::Error("[SingletonScriptableObject] Something is wrong. Can't find the object - " + typeName +
                      ". Make sure it's on the Resources folder.");
    return s_Instance.get();
  }

 private:
  inline static eng::Ref<T> s_Instance;
};
