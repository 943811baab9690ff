/*
 * Edits a running scene and the JSON document it was loaded from side by side, then writes that
 * document back to its file. An edit goes to the live object first, then to the JSON pointer that
 * the entries map holds for the instance id; where there is no such place, the live change stands
 * and the result says why. Duplicate and Delete change the document's lists, so they also bring
 * ids, references and the entries map back in step with the array positions. Document changes set
 * edited, and a successful Save clears it.
 */
#include "engine/inspector/SceneEdits.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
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
  // An exception from the build or the writer passes to the caller; Save turns it into its reason.
  BuildSceneFromJson(doc, staging, assets, file);
  return SceneFile::Save(staging, assets);
}

std::shared_ptr<SceneDocument> DocumentOf(Scene& s) {
  std::any* a = s.findData(kSceneDocumentKey);
  if (!a) return nullptr;
  // The pointer form of any_cast gives null for another type under the key instead of throwing.
  auto* p = std::any_cast<std::shared_ptr<SceneDocument>>(a);
  return p ? *p : nullptr;
}

namespace {

// The JSON pointer recorded for an object or component; null means the document has no place for
// it. The result points into the map, so erasing that entry leaves it dangling.
const std::string* EntryOf(const SceneDocument& d, const Object& o) {
  auto it = d.entries.find(o.instanceId());
  return it == d.entries.end() ? nullptr : &it->second;
}

// operator[] creates a missing last key, so Write can add the first override to an entry that has
// no overrides object yet. The const form below throws instead.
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

// The raw pointer stays good only while the scene keeps its shared document.
SceneDocument* DocumentOfObject(const SceneObject& o) {
  Scene* s = o.scene();
  if (!s) return nullptr;
  return DocumentOf(*s).get();
}

void Write(SceneDocument& d, const DocAddress& a, const Json& value) {
  At(d, a.entry)[a.key] = value;
  d.edited = true;
}

// Components go in beside their objects because entries are keyed by the instance ids of both. The
// pointers are borrowed from the scene and serve one edit.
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
    // Only digits after the last # are an ordinal: Wheel#1 means the second child named Wheel,
    // while Part#a is taken whole as a name.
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

// Walks up from o and puts each segment in front. The ordinal counts earlier siblings of the same
// name and is left out when 0: of two children named Wheel the second is Wheel#1, the form ChildAt
// reads back. A root has no parent to list siblings from and gets its bare name.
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

// The choices run from the most direct place to the least, and the last serves only an anchor
// whose entry has a template. A field that fits none gets an address with why set, which Record
// refuses to write.
DocAddress AddressOf(const SceneDocument& d, const Component& c, const FieldBase& f) {
  if (const std::string* e = EntryOf(d, c)) return {*e, f.name(), {}};
  const SceneObject& o = c.gameObject();
  const std::string* own = EntryOf(d, o);
  if (own && c.type().isA(Transform::StaticType())) {
    const std::string& n = f.name();
    // The file's transform keys lack the local prefix. Any other transform field leaves key null
    // and falls through to the override case.
    const char* key = n == "localPosition" ? "position" : n == "localRotation" ? "rotation" : n == "localScale" ? "scale" : nullptr;
    if (key) return {*own, key, {}};
  }
  const SceneObject* anchor = EntryAncestor(d, o);
  if (!anchor) return {{}, {}, "'" + o.name() + "' was made while playing: the file has no place for it"};
  const std::string& entry = *EntryOf(d, *anchor);
  if (!At(d, entry).contains("template"))
    return {{}, {}, "'" + c.type().name() + "' on '" + o.name() + "' was added while playing: the file has no place for it"};
  // isA also counts components of derived types that come earlier. For the second Probe on child
  // Wheel the key is Wheel/Probe#1.speed, for the first Wheel/Probe.speed.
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
  // live is passed through as it came, so a refused edit still reports that the running object
  // changed.
  if (!a) {
    r.why = a.why;
    return r;
  }
  Write(d, a, value);
  r.saved = true;
  return r;
}

// The live read comes before the document write, so a value the field cannot read is reported and
// never reaches the document.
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
      // Only scene objects still alive join the map, so the id of a destroyed object stays
      // unresolved.
      if (obj != live.end() && entry.contains("id") && entry["id"].is_number_integer() &&
          dynamic_cast<SceneObject*>(obj->second))
        ctx.idToObject[entry["id"].get<int64_t>()] = obj->second;
    }
  }
  DocAddress a = d ? AddressOf(*d, c, f) : DocAddress{{}, {}, "the scene was not loaded from a file"};
  // The size test comes first because the subtraction would wrap for a shorter entry. From
  // /objects/2/overrides the instance entry is /objects/2.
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
// live starts true because the callers have already changed the object; only the document half can
// still fail.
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

// Asking for a reference can itself edit the document: an entry without an id gets one here and
// the scene becomes unsaved, even if the caller drops the result.
Json ReferenceValue(Engine& e, Scene& s, const Object* target) {
  if (!target) return nullptr;
  // An asset is named by its path, which needs no scene document, so this test comes before that
  // lookup.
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
    // One past the highest id rather than the first gap: with 3 and 7 taken the new id is 8, with
    // none it is 1.
    for (const auto& [iid, ptr] : d->entries) {
      const Json& other = At(*d, ptr);
      if (other.is_object() && other.contains("id") && other["id"].is_number_integer())
        next = std::max(next, other["id"].get<int64_t>() + 1);
    }
    entry["id"] = next;
    d->edited = true;
  }
  // The entry's own object takes the bare id, since NamePath would give an empty path for it.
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
      // Formatting can throw with the temporary file already open. The catch closes the stream
      // before removing that file, and the scene's own file is still untouched.
      out << FormatSceneForSave(*d->doc, e.assets(), d->file);
    } catch (const std::exception& ex) {
      if (why) *why = ex.what();
      out.close();
      std::error_code rm;
      std::filesystem::remove(tmp, rm);
      return false;
    }
    // Closing flushes what is buffered, so a full disk shows in the stream's state before the
    // rename.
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
  // Cleared only once the new file is in place, so a failed save leaves the scene unsaved.
  d->edited = false;
  return true;
}

}  // namespace eng::inspector

namespace eng::inspector {

namespace {

// Whether a field's stored value is a reference, or a list of them.
bool HoldsReferences(const FieldBase& f) {
  // Told by the wording of the type name, so these prefixes must keep matching what typeName
  // returns; otherwise Duplicate and Delete would pass over the references.
  const std::string t = f.typeName();
  return t.rfind("reference to ", 0) == 0 || t.rfind("list of reference to ", 0) == 0;
}

// Every reference value written in an object entry and its children: the
// components' reference fields (each element of a list) and the overrides'.
// `where` names the field for messages ("Box/InspectorEditProbe.target").
void ForEachReference(Json& entry, const std::string& at,
                      const std::function<void(Json& value, const std::string& where)>& fn) {
  if (!entry.is_object()) return;
  const std::string name = entry.value("name", std::string("?"));
  const std::string here = at.empty() ? name : at + "/" + name;
  auto visit = [&](const TypeInfo* t, const std::string& field, Json& v, const std::string& where) {
    // The JSON alone cannot tell an id from a plain number, so the reflected field decides. An
    // unknown type or field is passed over.
    const FieldBase* f = t ? t->findField(field) : nullptr;
    if (!f || !HoldsReferences(*f)) return;
    if (v.is_array())
      for (Json& item : v) fn(item, where);
    else
      fn(v, where);
  };
  if (auto cs = entry.find("components"); cs != entry.end() && cs->is_array())
    for (Json& c : *cs) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
      const std::string type = c["type"].get<std::string>();
      const TypeInfo* t = TypeInfo::Find(type);
      for (auto& [key, value] : c.items())
        if (key != "type") visit(t, key, value, here + "/" + type + "." + key);
    }
  if (auto ov = entry.find("overrides"); ov != entry.end() && ov->is_object())
    for (auto& [key, value] : ov->items()) {
      // "Child/Path/Component#k.field"
      const size_t dot = key.rfind('.'), slash = key.rfind('/', dot);
      if (dot == std::string::npos) continue;
      std::string type = key.substr(slash == std::string::npos ? 0 : slash + 1, dot - (slash == std::string::npos ? 0 : slash + 1));
      type = type.substr(0, type.find('#'));
      visit(TypeInfo::Find(type), key.substr(dot + 1), value, here + "/" + key);
    }
  if (auto ch = entry.find("children"); ch != entry.end() && ch->is_array())
    for (Json& c : *ch) ForEachReference(c, here, fn);
}

// The scene-local id a reference value names ({"id", "path"} or a bare id), if any.
std::optional<int64_t> ReferencedId(const Json& v) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_object() && v.contains("id") && v["id"].is_number_integer()) return v["id"].get<int64_t>();
  // Null and asset paths name no scene object.
  return std::nullopt;
}

void ForEachEntry(Json& entry, const std::function<void(Json&)>& fn) {
  if (!entry.is_object()) return;
  fn(entry);
  if (auto ch = entry.find("children"); ch != entry.end() && ch->is_array())
    for (Json& c : *ch) ForEachEntry(c, fn);
}

// Walks the document rather than the entries map, so an id counts even when no live object maps to
// its entry.
int64_t NextFreeId(SceneDocument& d) {
  int64_t next = 1;
  for (Json& root : (*d.doc)["objects"])
    ForEachEntry(root, [&](Json& o) {
      if (o.contains("id") && o["id"].is_number_integer()) next = std::max(next, o["id"].get<int64_t>() + 1);
    });
  return next;
}

// "/objects/3" -> "/objects" and 3.
std::pair<std::string, size_t> ListAndIndex(const std::string& ptr) {
  // Expects a pointer ending in an array index; stoul throws when no number follows the last
  // slash. A nested /objects/1/children/0 gives /objects/1/children and 0.
  const size_t slash = ptr.rfind('/');
  return {ptr.substr(0, slash), std::stoul(ptr.substr(slash + 1))};
}

// The number is added to the full current name, so a copy of Box (1) is Box (1) (1). A root is
// compared with the scene's other roots.
std::string UniqueSiblingName(const SceneObject& o) {
  std::vector<std::string> names;
  if (Transform* p = o.transform().parent())
    for (Transform* c : p->children()) names.push_back(c->gameObject().name());
  else if (Scene* s = o.scene())
    for (SceneObject* r : s->roots())
      if (r) names.push_back(r->name());
  for (int n = 1;; ++n) {
    std::string name = o.name() + " (" + std::to_string(n) + ")";
    if (std::find(names.begin(), names.end(), name) == names.end()) return name;
  }
}

// Gives `copy`'s objects and components the entries at `to` that `original`'s have at `from`.
void MirrorEntries(SceneDocument& d, const SceneObject& original, const SceneObject& copy, const std::string& from,
                   const std::string& to) {
  // Swaps the front of the pointer: with from /objects/1 and to /objects/4, /objects/1/children/0
  // becomes /objects/4/children/0.
  auto mirror = [&](const Object& a, const Object& b) {
    auto it = d.entries.find(a.instanceId());
    if (it != d.entries.end() && it->second.rfind(from, 0) == 0) d.entries[b.instanceId()] = to + it->second.substr(from.size());
  };
  mirror(original, copy);
  const auto& ca = original.components();
  const auto& cb = copy.components();
  // Components and children are paired by position, so the copy must keep the original's order;
  // extras on either side get no entry.
  for (size_t i = 0; i < ca.size() && i < cb.size(); ++i) mirror(*ca[i], *cb[i]);
  const int n = std::min(original.transform().childCount(), copy.transform().childCount());
  for (int i = 0; i < n; ++i)
    MirrorEntries(d, original.transform().GetChild(i)->gameObject(), copy.transform().GetChild(i)->gameObject(), from, to);
}

}  // namespace

DuplicateResult Duplicate(Engine& e, SceneObject& o) {
  DuplicateResult r;
  r.copy = e.Clone(o, o.transform().parent());
  r.live = r.copy != nullptr;
  if (!r.copy) {
    r.why = "the engine made no copy of '" + o.name() + "'";
    return r;
  }
  const std::string name = UniqueSiblingName(o);
  // Named before the document is looked up, so the live copy has its new name even when the file
  // cannot hold it.
  r.copy->setName(name);
  SceneDocument* d = DocumentOfObject(o);
  if (!d) {
    r.why = "the scene was not loaded from a file";
    return r;
  }
  const std::string* own = EntryOf(*d, o);
  if (!own) {
    r.why = "'" + o.name() + "' has no entry of its own in the file (it came from a template or was made while playing)";
    return r;
  }
  const std::string from = *own;
  const auto [list, index] = ListAndIndex(from);
  (void)index;
  // Taken from the document, not from the running object, so what play changed stays out of the
  // file.
  Json copy = At(*d, from);
  // New ids for the copy's objects; its references into itself follow them.
  std::unordered_map<int64_t, int64_t> renamed;
  int64_t next = NextFreeId(*d);
  // All ids change before any reference is followed, since a reference may name an object later in
  // the copy. With 8 the highest id in the document, 4 and 5 become 9 and 10.
  ForEachEntry(copy, [&](Json& entry) {
    if (entry.contains("id") && entry["id"].is_number_integer()) {
      renamed[entry["id"].get<int64_t>()] = next;
      entry["id"] = next++;
    }
  });
  ForEachReference(copy, "", [&](Json& v, const std::string&) {
    const auto id = ReferencedId(v);
    if (!id) return;
    auto it = renamed.find(*id);
    // Not in the map: the reference names something outside the copy and keeps its target.
    if (it == renamed.end()) return;
    if (v.is_object()) v["id"] = it->second;
    else v = it->second;
  });
  copy["name"] = name;
  Json& target = At(*d, list);
  // The size before the push is the index the copy gets: a list of 4 puts it at /objects/4.
  const std::string to = list + "/" + std::to_string(target.size());
  target.push_back(std::move(copy));
  MirrorEntries(*d, o, *r.copy, from, to);
  d->edited = true;
  r.saved = true;
  return r;
}

EditResult Delete(Engine& e, SceneObject& o, std::vector<std::string>* warnings) {
  EditResult r{true, false, {}};
  SceneDocument* d = DocumentOfObject(o);
  const std::string* own = d ? EntryOf(*d, o) : nullptr;
  const std::string name = o.name();
  e.Destroy(&o);
  if (!d) {
    r.why = "the scene was not loaded from a file";
    return r;
  }
  if (!own) {
    r.why = "'" + name + "' has no entry of its own in the file (it came from a template or was made while playing)";
    return r;
  }
  // A copy, because own points into the entries map and the loop below erases that string.
  const std::string gone = *own;
  const auto [list, index] = ListAndIndex(gone);
  // The ids the entry held: references to them elsewhere have nothing left to name.
  std::vector<int64_t> ids;
  // Collected before the erase, children's ids included.
  ForEachEntry(At(*d, gone), [&](Json& entry) {
    if (entry.contains("id") && entry["id"].is_number_integer()) ids.push_back(entry["id"].get<int64_t>());
  });
  At(*d, list).erase(index);
  // Entries inside the deleted one go; later siblings (and what they hold) move up one place.
  const std::string prefix = list + "/";
  // After deleting /objects/2, /objects/5/children/1 becomes /objects/4/children/1 and /objects/1
  // stays. Without the shift, later edits would land in a neighbour's entry.
  for (auto it = d->entries.begin(); it != d->entries.end();) {
    std::string& ptr = it->second;
    // The added slash keeps the deletion of /objects/2 from also dropping /objects/20.
    if (ptr == gone || ptr.rfind(gone + "/", 0) == 0) {
      it = d->entries.erase(it);
      continue;
    }
    if (ptr.rfind(prefix, 0) == 0) {
      const size_t end = ptr.find('/', prefix.size());
      const std::string seg = ptr.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
      if (!seg.empty() && seg.find_first_not_of("0123456789") == std::string::npos) {
        const size_t j = std::stoul(seg);
        if (j > index) ptr = prefix + std::to_string(j - 1) + (end == std::string::npos ? "" : ptr.substr(end));
      }
    }
    ++it;
  }
  if (!ids.empty())
    for (Json& root : (*d->doc)["objects"])
      ForEachReference(root, "", [&](Json& v, const std::string& where) {
        const auto id = ReferencedId(v);
        if (!id || std::find(ids.begin(), ids.end(), *id) == ids.end()) return;
        // In a list only this element becomes null; the others keep their places.
        v = nullptr;
        if (warnings) warnings->push_back(where + " named deleted '" + name + "': now none");
      });
  d->edited = true;
  r.saved = true;
  return r;
}

}  // namespace eng::inspector
