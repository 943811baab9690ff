#include "engine/assets/SceneFile.hpp"

#include <map>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/assets/Project.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Scene.hpp"

namespace eng {

namespace {

struct PendingFields {
  Object* target;
  const Json* json;
  std::vector<std::string> path;
};

// Errors from below a field (an asset that fails to load) keep the field's
// JSON path, down to the element, instead of the component's.
void ReadFieldAt(const FieldBase& f, Object* target, const Json& val, ReadContext& ctx) {
  try {
    f.read(target, val, ctx);
  } catch (const LoadError&) {
    throw;
  } catch (const std::exception& e) {
    ctx.fail(e.what());
  }
}

struct Builder {
  Scene& scene;
  AssetDatabase& assets;
  ReadContext ctx;
  std::vector<PendingFields> pending;

  void readTransform(Transform& t, const Json& o) {
    Vector3 v;
    if (auto it = o.find("position"); it != o.end()) {
      PathScope p(ctx, "position");
      Codec<Vector3>::read(v, *it, ctx);
      t.setLocalPosition(v);
    }
    if (auto it = o.find("rotation"); it != o.end()) {
      PathScope p(ctx, "rotation");
      if (it->is_array() && it->size() == 4) {
        Quaternion q;
        Codec<Quaternion>::read(q, *it, ctx);
        t.setLocalRotation(q);
      } else {
        Codec<Vector3>::read(v, *it, ctx);
        t.setLocalEulerAngles(v);
      }
    }
    if (auto it = o.find("scale"); it != o.end()) {
      PathScope p(ctx, "scale");
      Codec<Vector3>::read(v, *it, ctx);
      t.setLocalScale(v);
    }
  }

  SceneObject* buildObject(const Json& o, Transform* parent, int depth) {
    if (depth > kMaxObjectDepth)
      ctx.fail("objects nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    if (!o.is_object()) ctx.fail("expected an object");
    std::string name = "GameObject";
    if (auto it = o.find("name"); it != o.end()) {
      PathScope p(ctx, "name");
      Codec<std::string>::read(name, *it, ctx);
    }
    auto* so = new SceneObject(name);
    scene.adopt(so);
    if (parent)
      so->transform().SetParent(parent, false);
    else
      scene.addRoot(so);
    if (auto it = o.find("id"); it != o.end()) {
      PathScope p(ctx, "id");
      if (!it->is_number_integer()) ctx.fail("expected an integer id");
      int64_t id = it->get<int64_t>();
      if (!ctx.idToObject.emplace(id, so).second) ctx.fail("duplicate object id " + std::to_string(id));
    }
    if (auto it = o.find("tag"); it != o.end()) {
      PathScope p(ctx, "tag");
      std::string tag;
      Codec<std::string>::read(tag, *it, ctx);
      if (!Project::Current().HasTag(tag)) ctx.fail("tag '" + tag + "' is not defined in the project");
      so->setTag(tag);
    }
    if (auto it = o.find("layer"); it != o.end()) {
      PathScope p(ctx, "layer");
      if (it->is_string()) {
        int l = Project::Current().NameToLayer(it->get<std::string>());
        if (l < 0) ctx.fail("layer '" + it->get<std::string>() + "' is not defined in the project");
        so->setLayer(l);
      } else {
        int l = 0;
        Codec<int>::read(l, *it, ctx);
        if (l < 0 || l > 31) ctx.fail("layer must be 0..31");
        so->setLayer(l);
      }
    }
    readTransform(so->transform(), o);
    if (auto it = o.find("components"); it != o.end()) {
      PathScope p(ctx, "components");
      if (!it->is_array()) ctx.fail("expected an array");
      for (size_t i = 0; i < it->size(); ++i) {
        PathScope pi(ctx, "[" + std::to_string(i) + "]");
        const Json& c = (*it)[i];
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          ctx.fail("a component needs a \"type\" string");
        const std::string& tn = c["type"].get_ref<const std::string&>();
        const TypeInfo* t = TypeInfo::Find(tn);
        if (!t || !t->isA(Component::StaticType())) ctx.fail("unknown component type '" + tn + "'");
        Object* target = nullptr;
        if (t->isA(Transform::StaticType())) {
          target = &so->transform();
        } else {
          if (!t->instantiable()) ctx.fail("component type '" + tn + "' cannot be created");
          target = so->AddComponent(*t);
        }
        pending.push_back({target, &c, ctx.pathStack});
      }
    }
    // Active flag last: components exist before anything could look at them.
    if (auto it = o.find("children"); it != o.end()) {
      PathScope p(ctx, "children");
      if (!it->is_array()) ctx.fail("expected an array");
      for (size_t i = 0; i < it->size(); ++i) {
        PathScope pi(ctx, "[" + std::to_string(i) + "]");
        buildObject((*it)[i], &so->transform(), depth + 1);
      }
    }
    if (auto it = o.find("active"); it != o.end()) {
      PathScope p(ctx, "active");
      bool a = true;
      Codec<bool>::read(a, *it, ctx);
      so->SetActive(a);
    }
    return so;
  }

  void readFields() {
    std::vector<std::string> saved = ctx.pathStack;
    for (auto& pf : pending) {
      ctx.pathStack = pf.path;
      const TypeInfo& t = pf.target->type();
      for (auto& [key, val] : pf.json->items()) {
        if (key == "type") continue;
        const FieldBase* f = t.findField(key);
        PathScope p(ctx, key);
        if (!f || !f->stored()) ctx.fail("type " + t.name() + " has no stored field '" + key + "'");
        ReadFieldAt(*f, pf.target, val, ctx);
      }
      if (auto* so = dynamic_cast<SettingsAsset*>(pf.target)) so->OnAfterDeserialize();
    }
    ctx.pathStack = std::move(saved);
  }
};

}  // namespace

namespace {
std::map<std::string, SceneSectionReader>& Sections() {
  static std::map<std::string, SceneSectionReader> s;
  return s;
}
}  // namespace

void RegisterSceneSection(const std::string& key, SceneSectionReader reader) { Sections()[key] = std::move(reader); }

void BuildSceneFromJson(const Json& doc, Scene& into, AssetDatabase& assets, const std::string& file) {
  Builder b{into, assets, {}, {}};
  b.ctx.loadAsset = [&assets](const std::string& path, const TypeInfo& want) {
    return assets.LoadOrThrow(path, want);
  };
  // Designer data: one bad table must not cost the whole scene.
  b.ctx.afterLoadFailed = [label = file.empty() ? into.name() : file](const LoadError& e) {
    Log::Error("Scene file '" + label + "': " + e.what() + " (the entries rebuilt before it are kept)");
  };
  try {
    if (!doc.is_object()) b.ctx.fail("expected a scene object");
    if (auto it = doc.find("name"); it != doc.end() && it->is_string()) into.setName(it->get<std::string>());
    auto it = doc.find("objects");
    if (it == doc.end() || !it->is_array()) b.ctx.fail("expected \"objects\": [...]");
    PathScope p(b.ctx, "objects");
    for (size_t i = 0; i < it->size(); ++i) {
      PathScope pi(b.ctx, "[" + std::to_string(i) + "]");
      b.buildObject((*it)[i], nullptr, 1);
    }
    b.readFields();
    for (auto& [key, read] : Sections())
      if (auto sec = doc.find(key); sec != doc.end()) {
        PathScope ps(b.ctx, key);
        read(*sec, into, b.ctx);
      }
  } catch (const LoadError&) {
    throw;
  } catch (const std::exception& e) {
    throw LoadError(b.ctx.jsonPath(), e.what());
  }
}

SceneLoadResult LoadSceneFile(Engine& engine, const std::string& path, Scene& into, const ScenePreload& preload) {
  AssetDatabase& db = engine.assets();
  std::string text;
  try {
    text = db.readText(path);
  } catch (const std::exception& e) {
    return SceneLoadResult::Failed("Scene file '" + path + "': " + e.what());
  }
  std::string why;
  auto doc = ParseJsonText(text, &why);
  if (!doc) return SceneLoadResult::Failed("Scene file '" + path + "': not valid JSON: " + why);
  if (preload) preload(engine, CollectSceneAssets(*doc));
  try {
    BuildSceneFromJson(*doc, into, db, path);
  } catch (const LoadError& e) {
    return SceneLoadResult::Failed("Scene file '" + path + "': " + e.what());
  }
  if (into.name().empty()) {
    auto slash = path.find_last_of('/');
    std::string n = path.substr(slash == std::string::npos ? 0 : slash + 1);
    into.setName(n.substr(0, n.find('.')));
  }
  return {};
}

void InstallSceneFileLoader(Engine& engine, ScenePreload preload) {
  engine.setSceneFileLoader([preload = std::move(preload)](Engine& e, const std::string& path, Scene& into) {
    return LoadSceneFile(e, path, into, preload);
  });
}

std::unique_ptr<Object> LoadSettingsAsset(AssetDatabase& db, const std::string& path) {
  std::string why;
  auto parsed = ParseJsonText(db.readText(path), &why);
  if (!parsed) throw std::runtime_error("not valid JSON: " + why);
  const Json& doc = *parsed;
  ReadContext ctx;
  ctx.loadAsset = [&db](const std::string& p, const TypeInfo& want) { return db.LoadOrThrow(p, want); };
  ctx.afterLoadFailed = [&path](const LoadError& e) {
    Log::Error("Asset '" + path + "': " + e.what() + " (the entries rebuilt before it are kept)");
  };
  try {
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string())
      ctx.fail("a settings asset needs a \"type\" string");
    const TypeInfo* t = TypeInfo::Find(doc["type"].get<std::string>());
    if (!t || !t->isA(SettingsAsset::StaticType()) || !t->instantiable())
      ctx.fail("unknown settings asset type '" + doc["type"].get<std::string>() + "'");
    std::unique_ptr<Object> obj(t->create());
    if (auto it = doc.find("fields"); it != doc.end()) {
      PathScope p(ctx, "fields");
      if (!it->is_object()) ctx.fail("expected an object");
      for (auto& [key, val] : it->items()) {
        const FieldBase* f = t->findField(key);
        PathScope pk(ctx, key);
        if (!f || !f->stored()) ctx.fail("type " + t->name() + " has no stored field '" + key + "'");
        ReadFieldAt(*f, obj.get(), val, ctx);
      }
    }
    static_cast<SettingsAsset*>(obj.get())->OnAfterDeserialize();
    return obj;
  } catch (const LoadError& e) {
    throw std::runtime_error(e.what());
  }
}

}  // namespace eng
