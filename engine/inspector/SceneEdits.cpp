#include "engine/inspector/SceneEdits.hpp"

#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/assets/SceneWriter.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"

namespace eng::inspector {

std::string FormatSceneForSave(const Json& doc, AssetDatabase& assets, const std::string& file) {
  Scene staging(file, -1);  // no events: nothing runs, nothing is simulated
  BuildSceneFromJson(doc, staging, assets, file);
  return SceneFile::Save(staging, assets);
}

std::shared_ptr<SceneDocument> DocumentOf(Scene& s) {
  std::any* a = s.findData(kSceneDocumentKey);
  if (!a) return nullptr;
  auto* p = std::any_cast<std::shared_ptr<SceneDocument>>(a);
  return p ? *p : nullptr;
}

namespace {

const std::string* EntryOf(const SceneDocument& d, const Object& o) {
  auto it = d.entries.find(o.instanceId());
  return it == d.entries.end() ? nullptr : &it->second;
}

Json& At(SceneDocument& d, const std::string& pointer) { return (*d.doc)[Json::json_pointer(pointer)]; }
const Json& At(const SceneDocument& d, const std::string& pointer) { return d.doc->at(Json::json_pointer(pointer)); }

// The nearest object at or above `o` that has an entry, and whether it is a template instance.
const SceneObject* EntryAncestor(const SceneDocument& d, const SceneObject& o) {
  for (const SceneObject* at = &o; at;) {
    if (EntryOf(d, *at)) return at;
    Transform* p = at->transform().parent();
    at = p ? &p->gameObject() : nullptr;
  }
  return nullptr;
}

SceneDocument* DocumentOfObject(const SceneObject& o) {
  Scene* s = o.scene();
  if (!s) return nullptr;
  return DocumentOf(*s).get();
}

void Write(SceneDocument& d, const DocAddress& a, const Json& value) {
  At(d, a.entry)[a.key] = value;
  d.edited = true;
}

std::unordered_map<uint64_t, Object*> LiveById(Scene& s) {
  std::unordered_map<uint64_t, Object*> m;
  for (const auto& o : s.objects()) {
    m[o->instanceId()] = o.get();
    for (const auto& c : o->components()) m[c->instanceId()] = c.get();
  }
  return m;
}

// The object `path` names below `from`, as the loader resolves it.
Object* ChildAt(Object& from, const std::string& path) {
  auto* at = dynamic_cast<SceneObject*>(&from);
  if (!at) throw std::runtime_error("'" + from.name() + "' is not a scene object");
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    std::string seg = path.substr(begin, end - begin);
    size_t ordinal = 0;
    if (auto hash = seg.rfind('#'); hash != std::string::npos && hash + 1 < seg.size() &&
                                    seg.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
      ordinal = std::stoul(seg.substr(hash + 1));
      seg.resize(hash);
    }
    SceneObject* next = nullptr;
    size_t count = 0;
    for (Transform* c : at->transform().children())
      if (c->gameObject().name() == seg && count++ == ordinal) next = &c->gameObject();
    if (!next) throw std::runtime_error("no child '" + seg + "' under '" + at->name() + "'");
    at = next;
    begin = end + 1;
  }
  return at;
}

}  // namespace

std::string NamePath(const SceneObject& ancestor, const SceneObject& o) {
  std::string path;
  for (const SceneObject* at = &o; at && at != &ancestor;) {
    Transform* p = at->transform().parent();
    size_t ordinal = 0;
    if (p)
      for (Transform* sib : p->children()) {
        if (&sib->gameObject() == at) break;
        if (sib->gameObject().name() == at->name()) ++ordinal;
      }
    std::string seg = at->name() + (ordinal ? "#" + std::to_string(ordinal) : "");
    path = path.empty() ? seg : seg + "/" + path;
    at = p ? &p->gameObject() : nullptr;
  }
  return path;
}

DocAddress AddressOf(const SceneDocument& d, const Component& c, const FieldBase& f) {
  if (const std::string* e = EntryOf(d, c)) return {*e, f.name(), {}};
  const SceneObject& o = c.gameObject();
  const std::string* own = EntryOf(d, o);
  if (own && c.type().isA(Transform::StaticType())) {
    const std::string& n = f.name();
    const char* key = n == "localPosition" ? "position" : n == "localRotation" ? "rotation" : n == "localScale" ? "scale" : nullptr;
    if (key) return {*own, key, {}};
  }
  const SceneObject* anchor = EntryAncestor(d, o);
  if (!anchor) return {{}, {}, "'" + o.name() + "' was made while playing: the file has no place for it"};
  const std::string& entry = *EntryOf(d, *anchor);
  if (!At(d, entry).contains("template"))
    return {{}, {}, "'" + c.type().name() + "' on '" + o.name() + "' was added while playing: the file has no place for it"};
  size_t ordinal = 0;
  for (const auto& other : o.components()) {
    if (other.get() == &c) break;
    if (other->type().isA(c.type())) ++ordinal;
  }
  const std::string child = NamePath(*anchor, o);
  std::string key = (child.empty() ? "" : child + "/") + c.type().name() +
                    (ordinal ? "#" + std::to_string(ordinal) : "") + "." + f.name();
  return {entry + "/overrides", std::move(key), {}};
}

DocAddress AddressOf(const SceneDocument& d, const SceneObject& o, const std::string& key) {
  if (const std::string* e = EntryOf(d, o)) return {*e, key, {}};
  return {{}, {}, "'" + o.name() + "' has no entry of its own in the file (it came from a template or was made while playing)"};
}

// The edit written into the document at `a`, or why the file cannot hold it.
static EditResult Record(SceneDocument& d, const DocAddress& a, const Json& value, EditResult r) {
  if (!a) {
    r.why = a.why;
    return r;
  }
  Write(d, a, value);
  r.saved = true;
  return r;
}

EditResult ApplyField(Engine& e, Component& c, const FieldBase& f, const Json& value) {
  EditResult r;
  Scene* scene = c.gameObject().scene();
  SceneDocument* d = DocumentOfObject(c.gameObject());
  ReadContext ctx;
  ctx.loadAsset = [&e](const std::string& path, const TypeInfo& want) { return e.assets().LoadOrThrow(path, want); };
  ctx.findChild = ChildAt;
  // The scene's objects and components by instance id, once per edit.
  const auto live = d && scene ? LiveById(*scene) : std::unordered_map<uint64_t, Object*>{};
  if (d && scene) {
    for (const auto& [iid, ptr] : d->entries) {
      const Json& entry = At(*d, ptr);
      auto obj = live.find(iid);
      if (obj != live.end() && entry.contains("id") && entry["id"].is_number_integer() &&
          dynamic_cast<SceneObject*>(obj->second))
        ctx.idToObject[entry["id"].get<int64_t>()] = obj->second;
    }
  }
  DocAddress a = d ? AddressOf(*d, c, f) : DocAddress{{}, {}, "the scene was not loaded from a file"};
  if (a && a.entry.size() > 10 && a.entry.compare(a.entry.size() - 10, 10, "/overrides") == 0) {
    // {"path": ...} references of an override start at its instance.
    const std::string instanceEntry = a.entry.substr(0, a.entry.size() - 10);
    for (const auto& [iid, ptr] : d->entries)
      if (ptr == instanceEntry)
        if (auto o = live.find(iid); o != live.end()) ctx.pathBase = o->second;
  }
  try {
    f.read(&c, value, ctx);
    r.live = true;
  } catch (const std::exception& ex) {
    r.why = ex.what();
    return r;
  }
  return Record(*d, a, value, r);
}

namespace {
EditResult ObjectEdit(SceneObject& o, const std::string& key, const Json& value) {
  EditResult r{true, false, {}};
  SceneDocument* d = DocumentOfObject(o);
  if (!d) {
    r.why = "the scene was not loaded from a file";
    return r;
  }
  DocAddress a = AddressOf(*d, o, key);
  return Record(*d, a, value, r);
}
}  // namespace

EditResult Rename(SceneObject& o, const std::string& name) {
  o.setName(name);
  return ObjectEdit(o, "name", name);
}

EditResult SetActive(SceneObject& o, bool active) {
  o.SetActive(active);
  return ObjectEdit(o, "active", active);
}

Json ReferenceValue(Engine& e, Scene& s, const Object* target) {
  if (!target) return nullptr;
  const std::string asset = e.assets().pathOf(target);
  if (!asset.empty()) return asset;
  auto d = DocumentOf(s);
  if (!d) return nullptr;
  const Object* key = target->referenceKey();
  const auto* so = dynamic_cast<const SceneObject*>(key);
  if (!so) return nullptr;
  const SceneObject* anchor = EntryAncestor(*d, *so);
  if (!anchor) return nullptr;
  Json& entry = At(*d, *EntryOf(*d, *anchor));
  if (!entry.contains("id")) {
    // The next free scene-local id.
    int64_t next = 1;
    for (const auto& [iid, ptr] : d->entries) {
      const Json& other = At(*d, ptr);
      if (other.is_object() && other.contains("id") && other["id"].is_number_integer())
        next = std::max(next, other["id"].get<int64_t>() + 1);
    }
    entry["id"] = next;
    d->edited = true;
  }
  if (anchor == so) return entry["id"];
  return Json{{"id", entry["id"]}, {"path", NamePath(*anchor, *so)}};
}

bool Unsaved(Scene& s) {
  auto d = DocumentOf(s);
  return d && d->edited;
}

bool Save(Engine& e, Scene& s, std::string* why) {
  auto d = DocumentOf(s);
  if (!d) {
    if (why) *why = "scene '" + s.name() + "' was not loaded from a file";
    return false;
  }
  const std::string path = e.assets().fullPath(d->file);
  const std::string tmp = path + ".saving";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    try {
      out << FormatSceneForSave(*d->doc, e.assets(), d->file);
    } catch (const std::exception& ex) {
      if (why) *why = ex.what();
      out.close();
      std::error_code rm;
      std::filesystem::remove(tmp, rm);
      return false;
    }
    out.close();
    if (!out) {
      if (why) *why = "cannot write " + tmp;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    if (why) *why = "cannot replace " + path + ": " + ec.message();
    return false;
  }
  d->edited = false;
  return true;
}

}  // namespace eng::inspector
