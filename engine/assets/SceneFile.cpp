/*
 * Builds scenes and settings assets from parsed JSON. A scene is built in two passes: the first
 * creates objects, components and template copies and queues their field values, the second reads
 * those values once every id and child path can be resolved. Registered sections are read after
 * that, so they see a finished object tree. Side tables in the scene's data remember ids, template
 * paths and override keys for a later save. Errors travel as LoadError carrying a JSON path, and
 * LoadSceneFile turns them into a failed result.
 */
#include "engine/assets/SceneFile.hpp"

#include <atomic>
#include <map>
#include <optional>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/assets/Project.hpp"
#include "engine/reflect/ErrorText.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneGraph.hpp"

namespace eng {

namespace {

// A component entry's fields, or one override (a field, or one element of a
// list field, of an instance's object), read once every object exists.
struct PendingFields {
  Object* target;
  // Points into the document being built, which therefore must stay alive and unchanged until
  // readFields is done.
  const Json* json;
  // Copy of the JSON path at queueing time; the context's own stack has moved on by the time the
  // fields are read.
  std::vector<std::string> path;
  const FieldBase* field = nullptr;  // an override; else every key of `json`
  std::optional<size_t> element;     // an override of field[element]
  SceneObject* instance = nullptr;   // where an override's {"path": ...} references start
};

// "Wheel FL#1" is the second child named "Wheel FL"; "Wheel FL" is the first.
std::pair<std::string, size_t> SplitOrdinal(const std::string& segment) {
  // A suffix that is not "#" with one to nine digits belongs to the name: "Coin#2" gives {"Coin",
  // 2}, but "Coin#" and "Coin#x" come back whole with ordinal 0. The length limit keeps std::stoul
  // from overflowing.
  const auto hash = segment.rfind('#');
  if (hash == std::string::npos || hash + 1 == segment.size() ||
      segment.find_first_not_of("0123456789", hash + 1) != std::string::npos || segment.size() - hash > 10)
    return {segment, 0};
  return {segment.substr(0, hash), std::stoul(segment.substr(hash + 1))};
}

// The object at a name path below `from` ("Body/Wheel FL", "Coin#2").
SceneObject& FindByNamePath(SceneObject& from, const std::string& path) {
  SceneObject* at = &from;
  size_t begin = 0;
  if (path.empty()) throw std::runtime_error("empty child path");
  // "<=" lets a trailing slash count: "Body/" has a second, empty segment, which is looked up as a
  // child with an empty name. For "Body", `begin` becomes 5 after the first round, past the size
  // of 4, and the loop ends.
  while (begin <= path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    const auto [name, ordinal] = SplitOrdinal(path.substr(begin, end - begin));
    size_t count = 0;
    SceneObject* next = nullptr;
    // The ordinal counts only children with the wanted name, from 0. The loop goes on after a
    // match so that `count` holds the full number when the error text needs it.
    for (Transform* c : at->transform().children())
      if (c->gameObject().name() == name && count++ == ordinal) next = &c->gameObject();
    if (!next) {
      const std::string where = QuoteForError(at->name());
      if (count == 0) throw std::runtime_error("no child named " + QuoteForError(name) + " under " + where);
      throw std::runtime_error(where + " has " + std::to_string(count) + " children named " + QuoteForError(name) + ", no #" +
                               std::to_string(ordinal));
    }
    at = next;
    begin = end + 1;
  }
  return *at;
}

// Counts the root too, so a lone object gives 1. The explicit stack keeps deep trees from using up
// the call stack.
size_t SubtreeSize(const SceneObject& root) {
  size_t n = 0;
  std::vector<const Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    ++n;
    for (const Transform* c : t->children()) stack.push_back(c);
  }
  return n;
}

// Errors from below a field (an asset that fails to load) keep the field's
// JSON path, down to the element, instead of the component's.
void ReadFieldAt(const FieldBase& f, Object* target, const Json& val, ReadContext& ctx,
                 std::optional<size_t> element = std::nullopt) {
  try {
    if (element)
      f.readElement(target, *element, val, ctx);
    else
      f.read(target, val, ctx);
  } catch (const LoadError&) {
    // It already carries a path, so it passes unchanged; wrapping it again would replace a more
    // exact position with this one.
    throw;
  } catch (const std::exception& e) {
    ctx.fail(e.what());
  }
}

std::atomic<bool> gKeepDocuments{false};

// The state of one build. buildObject fills `pending` while it creates the tree, and readFields
// drains it afterwards; running them the other way round would leave references to later objects
// unresolved.
struct Builder {
  Scene& scene;
  AssetDatabase& assets;
  SceneFileRecord& record;
  ReadContext ctx;
  std::vector<PendingFields> pending;
  std::unordered_map<uint64_t, std::string>* entries = nullptr;  // kept documents only

  // The JSON pointer of the entry being read ("/objects/0/children/1").
  void noteEntry(const Object& o) {
    if (!entries) return;
    std::string ptr;
    for (const std::string& seg : ctx.pathStack) {
      ptr += '/';
      // Array steps are kept as "[0]" on the path stack, but a JSON pointer wants the bare number:
      // "objects", "[0]", "components", "[2]" becomes "/objects/0/components/2".
      if (seg.size() > 2 && seg.front() == '[' && seg.back() == ']')
        ptr.append(seg, 1, seg.size() - 2);
      else
        ptr += seg;
    }
    (*entries)[o.instanceId()] = std::move(ptr);
  }

  // Reads a transform value and refuses numbers past `limit` (NaN and infinities too).
  template <class V>
  V readPose(const Json& j, double limit) {
    V v;
    Codec<V>::read(v, j, ctx);
    if (!WithinRange(v, -limit, limit)) ctx.fail("must be between " + NumberForError(-limit) + " and " + NumberForError(limit));
    return v;
  }

  // A key the entry leaves out keeps the transform's present value, which for a template copy is
  // the template's own.
  void readTransform(Transform& t, const Json& o) {
    if (auto it = o.find("position"); it != o.end()) {
      PathScope p(ctx, "position");
      t.setLocalPosition(readPose<Vector3>(*it, kMaxScenePosition));
    }
    if (auto it = o.find("rotation"); it != o.end()) {
      PathScope p(ctx, "rotation");
      // Four numbers are read as a quaternion; anything else goes to the three-number Euler
      // reader, which also deals with malformed values.
      if (it->is_array() && it->size() == 4)
        t.setLocalRotation(readPose<Quaternion>(*it, kMaxScenePosition));
      else
        t.setLocalEulerAngles(readPose<Vector3>(*it, kMaxScenePosition));
    }
    if (auto it = o.find("scale"); it != o.end()) {
      PathScope p(ctx, "scale");
      t.setLocalScale(readPose<Vector3>(*it, kMaxSceneScale));
    }
  }

  // Called before the objects are made, so a refusal by the asset database comes before the work,
  // and its message gets the JSON path of the current entry.
  void takeObjects(size_t n) {
    try {
      assets.TakeLoadObjects(n);
    } catch (const std::exception& e) {
      ctx.fail(e.what());
    }
  }

  // A copy of the template (or model) the entry names, its root named after
  // the entry; its own transform stays unless the entry gives one. A model
  // that cannot be read is an error on screen and in the log, not a failed
  // scene: its entry becomes an empty object (`*failed`), the rest loads.
  SceneObject* placeTemplate(const Json& path, Transform* parent, const std::string* name, bool* failed) {
    PathScope p(ctx, "template");
    std::string file;
    Codec<std::string>::read(file, path, ctx);
    SceneObject* tpl = nullptr;
    try {
      tpl = assets.LoadTemplate(file);
    } catch (const std::exception& e) {
      // Only models may fail softly. A broken JSON template ends the load here, since fail throws.
      if (!file.ends_with(".gltf") && !file.ends_with(".glb")) ctx.fail(e.what());
      Log::Error("Scene '" + scene.name() + "': the model cannot be read, so its entry is empty: " + e.what());
      assets.NoteModelFailure(e.what());
      *failed = true;
      takeObjects(1);
      // Named as the model's root would be: its file name without the extension.
      std::string stem = file.substr(file.find_last_of('/') + 1);
      // The name is cut at the last dot, so "models/car.v2.glb" becomes "car.v2". Without a slash,
      // npos + 1 wraps to 0 and the whole path is used.
      auto* so = new SceneObject(name ? *name : stem.substr(0, stem.find_last_of('.')));
      scene.adopt(so);
      if (parent)
        so->transform().SetParent(parent, false);
      else
        scene.addRoot(so);
      return so;
    }
    if (!tpl) ctx.fail("template " + QuoteForError(file) + " has no objects");
    // The whole subtree is counted, not just the root, because the copy below creates that many
    // objects.
    takeObjects(SubtreeSize(*tpl));
    const Transform& t = tpl->transform();
    SceneObject* so = SceneGraph::Copy(*tpl, scene, t.localPosition(), t.localRotation(), nullptr).objects.front();
    so->setName(name ? *name : tpl->name());
    if (parent) so->transform().SetParent(parent, false);
    record.templates[so->instanceId()] = file;
    return so;
  }

  // "[<child path>/]<Component>[#k].<field>[[i]]", resolved on the instance now
  // (so a bad address fails here, at its key); the value is read with the fields.
  void readOverride(SceneObject& instance, const std::string& key, const Json& value) {
    // The last slash separates the child path from the address. "Body/Wheel FL#1/Light.colors[2]"
    // gives the path "Body/Wheel FL#1", then type "Light" with ordinal 0, field "colors" and
    // element 2. Dots in child names do no harm, as the dot is searched for after the slash.
    const auto slash = key.rfind('/');
    SceneObject* obj = &instance;
    if (slash != std::string::npos) {
      try {
        obj = &FindByNamePath(instance, key.substr(0, slash));
      } catch (const std::exception& e) {
        ctx.fail(e.what());
      }
    }
    const std::string address = slash == std::string::npos ? key : key.substr(slash + 1);
    const auto dot = address.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == address.size())
      ctx.fail("an override names [child path/]Component[#k].field[[i]], not " + QuoteForError(key));
    const auto [typeName, ordinal] = SplitOrdinal(address.substr(0, dot));
    std::string fieldName = address.substr(dot + 1);
    std::optional<size_t> element;
    if (const auto open = fieldName.find('['); open != std::string::npos) {
      // For "a[3]" the length is 4 - 1 - 2 = 1, giving "3". For "a[" it wraps to the largest
      // size_t, substr returns an empty string, and the check below refuses it.
      const std::string digits = fieldName.substr(open + 1, fieldName.size() - open - 2);
      if (fieldName.back() != ']' || digits.empty() || digits.size() > 9 ||
          digits.find_first_not_of("0123456789") != std::string::npos)
        ctx.fail(QuoteForError(fieldName) + ": an element index is [n], a number");
      element = std::stoul(digits);
      fieldName.resize(open);
    }
    const TypeInfo* type = TypeInfo::Find(typeName);
    if (!type || !type->isA(Component::StaticType())) ctx.fail("unknown component type " + QuoteForError(typeName));
    Component* target = nullptr;
    size_t count = 0;
    // A base type's name matches derived components as well, and the ordinal counts across all of
    // those matches in component order.
    for (auto& c : obj->components())
      if (c->type().isA(*type) && count++ == ordinal) target = c.get();
    if (!target) {
      if (count == 0) ctx.fail("object " + QuoteForError(obj->name()) + " has no " + typeName);
      ctx.fail("object " + QuoteForError(obj->name()) + " has " + std::to_string(count) + " " + typeName + ", no #" +
               std::to_string(ordinal));
    }
    // Looked up on the component's actual type, so an override that names a base type can still
    // set a field of the derived one.
    const FieldBase* f = target->type().findField(fieldName);
    if (!f || !f->stored()) ctx.fail("type " + target->type().name() + " has no stored field " + QuoteForError(fieldName));
    pending.push_back({target, &value, ctx.pathStack, f, element, &instance});
  }

  // Creates one entry and, by recursion, its children. The object is attached to its parent or to
  // the scene's roots before anything else is read, so later steps work on an object that already
  // has its place.
  SceneObject* buildObject(const Json& o, Transform* parent, int depth) {
    if (depth > kMaxObjectDepth)
      ctx.fail("objects nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    if (!o.is_object()) ctx.fail("expected an object");
    std::string name = "GameObject";
    const auto nameIt = o.find("name");
    if (nameIt != o.end()) {
      PathScope p(ctx, "name");
      Codec<std::string>::read(name, *nameIt, ctx);
    }
    SceneObject* so = nullptr;
    const auto templateIt = o.find("template");
    // Set when a model was replaced by an empty object; the overrides are then skipped, since the
    // children and components they name do not exist.
    bool modelFailed = false;
    if (templateIt != o.end()) {
      so = placeTemplate(*templateIt, parent, nameIt != o.end() ? &name : nullptr, &modelFailed);
    } else {
      takeObjects(1);
      so = new SceneObject(name);
      scene.adopt(so);
      if (parent)
        so->transform().SetParent(parent, false);
      else
        scene.addRoot(so);
    }
    noteEntry(*so);
    if (auto it = o.find("id"); it != o.end()) {
      PathScope p(ctx, "id");
      if (!it->is_number_integer()) ctx.fail("expected an integer id");
      int64_t id = it->get<int64_t>();
      // References in fields find their target through this table, so two objects sharing an id
      // would be ambiguous and the load is refused.
      if (!ctx.idToObject.emplace(id, so).second) ctx.fail("duplicate object id " + std::to_string(id));
      record.ids[so->instanceId()] = id;
    }
    if (auto it = o.find("tag"); it != o.end()) {
      PathScope p(ctx, "tag");
      std::string tag;
      Codec<std::string>::read(tag, *it, ctx);
      if (!Project::Current().HasTag(tag)) ctx.fail("tag " + QuoteForError(tag) + " is not defined in the project");
      so->setTag(tag);
    }
    if (auto it = o.find("layer"); it != o.end()) {
      PathScope p(ctx, "layer");
      // A layer may be given by name or by index. A name goes through the project's table, so the
      // project file has to be loaded before the scenes that use its layers.
      if (it->is_string()) {
        int l = Project::Current().NameToLayer(it->get<std::string>());
        if (l < 0) ctx.fail("layer " + QuoteForError(it->get<std::string>()) + " is not defined in the project");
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
        if (!t || !t->isA(Component::StaticType())) ctx.fail("unknown component type " + QuoteForError(tn));
        Object* target = nullptr;
        // The object already has its transform, so an entry of this type fills the existing one
        // instead of adding a second.
        if (t->isA(Transform::StaticType())) {
          target = &so->transform();
        } else {
          if (!t->instantiable()) ctx.fail("component type " + QuoteForError(tn) + " cannot be created");
          target = so->AddComponent(*t);
        }
        noteEntry(*target);
        // Queued, not read: its fields may refer to objects that come later in the file.
        pending.push_back({target, &c, ctx.pathStack, nullptr, std::nullopt, nullptr});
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
    // After the added components and children, which overrides may address too.
    if (auto it = o.find("overrides"); it != o.end() && !modelFailed) {  // a failed model has nothing to override
      PathScope p(ctx, "overrides");
      if (templateIt == o.end()) ctx.fail("only an entry with a \"template\" takes overrides");
      if (!it->is_object()) ctx.fail("expected an object");
      for (auto& [key, value] : it->items()) {
        // The key is quoted as JSON text, so an error shows it as one step even though it contains
        // slashes, dots or brackets.
        PathScope pk(ctx, "[" + Json(key).dump() + "]");
        readOverride(*so, key, value);
        // Noted after readOverride has accepted the key, in the order in which the document yields
        // the keys.
        record.overrides[so->instanceId()].push_back(key);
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
    // Entries run in the order they were queued: an object's components, then its children's, then
    // its overrides. An override of a field that an added component's entry also sets therefore
    // wins.
    for (auto& pf : pending) {
      ctx.pathStack = pf.path;
      if (pf.field) {
        // Paths in an override's value start at the template instance, not at the component being
        // changed. Cleared afterwards so the next plain component entry does not inherit it.
        ctx.pathBase = pf.instance;
        ReadFieldAt(*pf.field, pf.target, *pf.json, ctx, pf.element);
        ctx.pathBase = nullptr;
        continue;
      }
      const TypeInfo& t = pf.target->type();
      for (auto& [key, val] : pf.json->items()) {
        if (key == "type") continue;
        const FieldBase* f = t.findField(key);
        PathScope p(ctx, key);
        if (!f || !f->stored()) ctx.fail("type " + t.name() + " has no stored field " + QuoteForError(key));
        ReadFieldAt(*f, pf.target, val, ctx);
      }
      if (auto* so = dynamic_cast<SettingsAsset*>(pf.target)) so->OnAfterDeserialize();
    }
    // The caller still has a path scope open on this stack, so the contents it had on entry are
    // put back.
    ctx.pathStack = std::move(saved);
  }
};

}  // namespace

namespace {
struct SceneSection {
  SceneSectionReader read;
  SceneSectionWriter write;
};
// Made on first use, so sections can be registered while other static objects are still being set
// up. The ordered map is what gives the readers and writers their key order.
std::map<std::string, SceneSection>& Sections() {
  static std::map<std::string, SceneSection> s;
  return s;
}
}  // namespace

void RegisterSceneSection(const std::string& key, SceneSectionReader reader, SceneSectionWriter writer) {
  // Registering a key again replaces its earlier reader and writer.
  Sections()[key] = {std::move(reader), std::move(writer)};
}

std::vector<std::pair<std::string, Json>> WriteSceneSections(const Scene& scene, WriteContext& ctx) {
  std::vector<std::pair<std::string, Json>> out;
  for (auto& [key, section] : Sections()) {
    // The writer is optional; a section registered without one is read from files but not written
    // back.
    if (!section.write) continue;
    Json value;
    section.write(scene, value, ctx);
    if (!value.is_null()) out.emplace_back(key, std::move(value));
  }
  return out;
}

namespace {
constexpr const char* kRecordKey = "sceneFile";
}  // namespace

SceneFileRecord& SceneFileRecord::Of(Scene& scene) {
  std::any& a = scene.data(kRecordKey);
  // The cast gives null when the slot is empty or holds another type, and a fresh record then
  // takes its place. Building twice into one scene adds to the same record.
  if (auto* r = std::any_cast<SceneFileRecord>(&a)) return *r;
  a = SceneFileRecord{};
  return *std::any_cast<SceneFileRecord>(&a);
}

// Unlike Of, this creates nothing, so it can serve a const scene.
const SceneFileRecord* SceneFileRecord::Find(const Scene& scene) {
  const std::any* a = scene.findData(kRecordKey);
  return a ? std::any_cast<SceneFileRecord>(a) : nullptr;
}

void KeepSceneDocuments(bool on) { gKeepDocuments = on; }
bool KeepingSceneDocuments() { return gKeepDocuments; }

namespace {
void BuildScene(const Json& doc, Scene& into, AssetDatabase& assets, const std::string& file,
                std::unordered_map<uint64_t, std::string>* entries) {
  AssetDatabase::LoadScope load(assets);
  // Aggregate initialization: the values follow the order of Builder's members, so moving a member
  // means changing this line too.
  Builder b{into, assets, SceneFileRecord::Of(into), {}, {}, entries};
  b.ctx.findChild = [](Object& from, const std::string& path) -> Object* {
    auto* so = dynamic_cast<SceneObject*>(&from);
    if (!so) throw std::runtime_error(QuoteForError(from.name()) + " is not a scene object");
    return &FindByNamePath(*so, path);
  };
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
    // Runs after the last root is built, when all ids are known.
    b.readFields();
    for (auto& [key, section] : Sections())
      if (auto sec = doc.find(key); sec != doc.end()) {
        PathScope ps(b.ctx, key);
        section.read(*sec, into, b.ctx);
      }
  } catch (const LoadError&) {
    throw;
  } catch (const std::exception& e) {
    // Other standard exceptions become LoadError as well, the one type LoadSceneFile catches
    // around the build.
    throw LoadError(b.ctx.jsonPath(), e.what());
  }
}
}  // namespace

void BuildSceneFromJson(const Json& doc, Scene& into, AssetDatabase& assets, const std::string& file) {
  BuildScene(doc, into, assets, file, nullptr);
}

// Objects are built straight into `into` and nothing is rolled back, so after a failed result it
// may hold part of the scene.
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
  // Runs once the text has parsed but before any object exists, so a file that is not valid JSON
  // triggers no preload.
  if (preload) preload(engine, CollectSceneAssets(*doc));
  std::shared_ptr<SceneDocument> kept;
  // The flag is read once here and the pointer decides from then on, so switching it during a load
  // has no effect on that load.
  if (gKeepDocuments) kept = std::make_shared<SceneDocument>();
  try {
    BuildScene(*doc, into, db, path, kept ? &kept->entries : nullptr);
  } catch (const LoadError& e) {
    return SceneLoadResult::Failed("Scene file '" + path + "': " + e.what());
  }
  if (kept) {
    kept->file = path;
    // The document may be moved now because the builder, whose pending entries pointed into it, is
    // gone.
    kept->doc = std::make_shared<Json>(std::move(*doc));
    into.data(kSceneDocumentKey) = std::move(kept);
  }
  // A scene left without a name takes the file's, cut at the first dot: "scenes/level1.scene.json"
  // becomes "level1".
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
    // Owned from the start, so a bad field further down frees the half-read object.
    std::unique_ptr<Object> obj(t->create());
    if (auto it = doc.find("fields"); it != doc.end()) {
      PathScope p(ctx, "fields");
      if (!it->is_object()) ctx.fail("expected an object");
      for (auto& [key, val] : it->items()) {
        const FieldBase* f = t->findField(key);
        PathScope pk(ctx, key);
        if (!f || !f->stored()) ctx.fail("type " + t->name() + " has no stored field " + QuoteForError(key));
        ReadFieldAt(*f, obj.get(), val, ctx);
      }
    }
    // The type check above makes this cast valid. The hook runs after the last field is read, and
    // also when the file has no "fields" at all.
    static_cast<SettingsAsset*>(obj.get())->OnAfterDeserialize();
    return obj;
  } catch (const LoadError& e) {
    // Rethrown as a plain runtime_error. ReadFieldAt lets a LoadError through untouched, so when
    // the asset is loaded for a field, this type is what allows that field's own path to be added.
    throw std::runtime_error(e.what());
  }
}

}  // namespace eng
