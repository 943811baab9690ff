#include "engine/assets/SceneWriter.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/Scene.hpp"

namespace eng {

namespace {

using OJson = nlohmann::ordered_json;

// Codecs write plain (key-sorted) JSON; the document keeps its own key order.
OJson ToOrdered(const Json& j) {
  switch (j.type()) {
    case Json::value_t::object: {
      OJson o = OJson::object();
      for (auto& [k, v] : j.items()) o[k] = ToOrdered(v);
      return o;
    }
    case Json::value_t::array: {
      OJson a = OJson::array();
      for (auto& v : j) a.push_back(ToOrdered(v));
      return a;
    }
    case Json::value_t::string: return j.get<std::string>();
    case Json::value_t::boolean: return j.get<bool>();
    case Json::value_t::number_integer: return j.get<int64_t>();
    case Json::value_t::number_unsigned: return j.get<uint64_t>();
    case Json::value_t::number_float: return j.get<double>();
    default: return nullptr;
  }
}

// Whole numbers without a fraction (30, not 30.0), others shortest.
void PrintNumber(double d, std::string& out) {
  if (d == 0 && std::signbit(d)) {
    out += "-0.0";
  } else if (d == std::floor(d) && std::fabs(d) < 1e15) {
    out += std::to_string(static_cast<long long>(d));
  } else {
    out += ShortestText(d);
  }
}

// One key per line; arrays of numbers (vectors, colours, ids) on one line.
void Print(const OJson& j, int indent, std::string& out) {
  const std::string pad(static_cast<size_t>(indent) + 2, ' ');
  if (j.is_number_float()) {
    PrintNumber(j.get<double>(), out);
  } else if (j.is_object()) {
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    bool first = true;
    for (auto& [k, v] : j.items()) {
      out += first ? "" : ",\n";
      first = false;
      out += pad + OJson(k).dump() + ": ";
      Print(v, indent + 2, out);
    }
    out += "\n" + std::string(static_cast<size_t>(indent), ' ') + "}";
  } else if (j.is_array()) {
    if (j.empty()) {
      out += "[]";
      return;
    }
    bool numbers = true;
    for (auto& v : j) numbers = numbers && v.is_number();
    out += numbers ? "[" : "[\n";
    bool first = true;
    for (auto& v : j) {
      out += first ? "" : numbers ? ", " : ",\n";
      first = false;
      if (!numbers) out += pad;
      Print(v, indent + 2, out);
    }
    out += numbers ? "]" : "\n" + std::string(static_cast<size_t>(indent), ' ') + "]";
  } else {
    out += j.dump();
  }
}

OJson QuaternionJson(const Quaternion& q) {
  return OJson::array({ShortestDecimal(q.x), ShortestDecimal(q.y), ShortestDecimal(q.z), ShortestDecimal(q.w)});
}

bool Saved(const Object& o) { return !HasFlag(o.hideFlags(), HideFlags::DontSave); }

std::vector<const SceneObject*> SavedChildren(const SceneObject& o) {
  std::vector<const SceneObject*> out;
  for (const Transform* c : o.transform().children())
    if (Saved(c->gameObject())) out.push_back(&c->gameObject());
  return out;
}

std::vector<const Component*> SavedComponents(const SceneObject& o) {
  std::vector<const Component*> out;
  for (auto& c : o.components())
    if (Saved(*c)) out.push_back(c.get());
  return out;
}

// The name-path segment of `o` under its parent ("Slat", "Slat#1"); empty
// when the name cannot be addressed (it holds '/' or ends in '#' and digits).
std::string Segment(const SceneObject& o) {
  const std::string& name = o.name();
  const auto hash = name.rfind('#');
  if (name.empty() || name.find('/') != std::string::npos ||
      (hash != std::string::npos && hash + 1 < name.size() &&
       name.find_first_not_of("0123456789", hash + 1) == std::string::npos))
    return "";
  size_t ordinal = 0;
  if (const Transform* parent = o.transform().parent())
    for (const Transform* c : parent->children()) {
      if (&c->gameObject() == &o) break;
      if (Saved(c->gameObject()) && c->gameObject().name() == name) ++ordinal;
    }
  return ordinal ? name + "#" + std::to_string(ordinal) : name;
}

// "Body/Wheel FL" from `root` down to `o` (a descendant); empty segments fail.
std::string PathBelow(const SceneObject& root, const SceneObject& o) {
  std::string path;
  for (const SceneObject* at = &o; at != &root; at = &at->transform().parent()->gameObject()) {
    std::string seg = Segment(*at);
    if (seg.empty())
      throw std::runtime_error("object '" + at->name() + "' below '" + root.name() +
                               "' is referenced by its name, which cannot be addressed (it holds '/' or ends in "
                               "'#' and digits)");
    path = path.empty() ? seg : seg + "/" + path;
  }
  return path;
}

bool IsBelow(const SceneObject& o, const SceneObject& root) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

// A rotation as Euler angles when short ones give exactly the same
// quaternion (they read best), else as the quaternion when reading it back
// (which normalizes) keeps it; null when neither is exact.
OJson RotationJson(const Quaternion& q) {
  const Vector3 e = q.eulerAngles();
  const float raw[3] = {e.x, e.y, e.z};
  for (int decimals = 0; decimals <= 4; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    for (int wrap = 0; wrap < 8; ++wrap) {
      float c[3];
      for (int i = 0; i < 3; ++i) {
        float a = raw[i];
        if ((wrap >> i) & 1) a -= 360;
        c[i] = static_cast<float>(std::round(a * scale) / scale);
      }
      if (Quaternion::Euler(c[0], c[1], c[2]) == q)
        return OJson::array({ShortestDecimal(c[0]), ShortestDecimal(c[1]), ShortestDecimal(c[2])});
    }
  }
  if (q.normalized() != q) return nullptr;
  return QuaternionJson(q);
}

OJson VectorJson(const Vector3& v) {
  return OJson::array({ShortestDecimal(v.x), ShortestDecimal(v.y), ShortestDecimal(v.z)});
}

// One object entry of the file: a plain object, or a placed template (its
// root) with the entries added to it.
struct Entry {
  const SceneObject* object = nullptr;
  const SceneObject* tpl = nullptr;  // the template's root, for a placed template
  std::string templatePath;
  size_t firstAddedComponent = 1;  // of SavedComponents; the transform is never an entry
  std::vector<Entry> children;     // saved child entries (for a template: the added ones)
  // A placed template's objects from the template, paired with theirs.
  std::vector<std::pair<const SceneObject*, const SceneObject*>> pairs;
};

class Writer {
 public:
  Writer(const Scene& scene, AssetDatabase& assets)
      : scene_(scene), assets_(assets), record_(SceneFileRecord::Find(scene)), scratch_("defaults", -1,
                                                                                         Scene::Kind::Template) {
    assetPath_ = [this](const Object* o) {
      std::string p = assets_.pathOf(o);
      if (!p.empty()) return p;
      // A reference to a template (its root, or a component of it) is the template's path.
      const SceneObject* so = dynamic_cast<const SceneObject*>(o);
      if (auto* c = dynamic_cast<const Component*>(o)) so = &c->gameObject();
      if (so && so->scene() && so->scene()->kind() == Scene::Kind::Template && !so->transform().parent() &&
          so->scene() != &scratch_)
        return so->scene()->path();
      return std::string();
    };
  }

  std::string Run() {
    std::vector<Entry> entries;
    for (const SceneObject* r : scene_.roots())
      if (Saved(*r)) entries.push_back(Classify(*r));
    // Pass one finds the referenced entries, so that every one has its id
    // when pass two writes the file.
    counting_ = true;
    (void)Document(entries);
    int64_t next = 0;
    std::vector<const Entry*> order;
    Walk(entries, order);
    for (const Entry* e : order)
      if (auto id = LoadedId(*e->object)) {
        ids_[e->object] = *id;
        next = std::max(next, *id);
      }
    for (const Entry* e : order)
      if (wanted_.contains(e->object) && !ids_.contains(e->object)) ids_[e->object] = ++next;
    counting_ = false;
    std::string out;
    Print(Document(entries), 0, out);
    return out + "\n";
  }

 private:
  const Scene& scene_;
  AssetDatabase& assets_;
  const SceneFileRecord* record_;
  Scene scratch_;  // one default-constructed component per type, to compare with
  std::unordered_map<const TypeInfo*, const Component*> defaults_;
  std::function<std::string(const Object*)> assetPath_;
  // The entry each saved object is written in: its own, or the one that
  // placed the template's copy it belongs to (its path is worked out when a
  // reference needs it).
  std::unordered_map<const Object*, const SceneObject*> places_;
  std::unordered_set<const SceneObject*> wanted_;
  std::unordered_map<const SceneObject*, int64_t> ids_;
  bool counting_ = true;

  static void Walk(const std::vector<Entry>& es, std::vector<const Entry*>& out) {
    for (const Entry& e : es) {
      out.push_back(&e);
      Walk(e.children, out);
    }
  }

  std::optional<int64_t> LoadedId(const SceneObject& o) const {
    if (!record_) return std::nullopt;
    auto it = record_->ids.find(o.instanceId());
    return it == record_->ids.end() ? std::nullopt : std::optional<int64_t>(it->second);
  }

  static std::runtime_error CannotSave(const SceneObject& o, const std::string& why) {
    return std::runtime_error("cannot save object '" + o.name() + "': " + why);
  }

  Entry Classify(const SceneObject& o) {
    Entry e;
    e.object = &o;
    places_[&o] = &o;
    size_t firstAddedChild = 0;
    if (record_)
      if (auto it = record_->templates.find(o.instanceId()); it != record_->templates.end()) {
        e.templatePath = it->second;
        try {
          e.tpl = assets_.LoadTemplate(e.templatePath);
        } catch (const std::exception& ex) {
          throw CannotSave(o, ex.what());
        }
        if (!e.tpl) throw CannotSave(o, "template '" + e.templatePath + "' has no objects");
        e.firstAddedComponent = e.tpl->components().size();
        firstAddedChild = e.tpl->transform().children().size();
        Pair(o, *e.tpl, o, e);
      }
    const auto children = SavedChildren(o);
    for (size_t i = firstAddedChild; i < children.size(); ++i) e.children.push_back(Classify(*children[i]));
    return e;
  }

  // Pairs the copy's objects with the template's, which a file can only
  // change through overrides (and additions to the root).
  void Pair(const SceneObject& mine, const SceneObject& theirs, const SceneObject& root, Entry& e) {
    const bool isRoot = &mine == &root;
    const auto where = [&] { return "in the copy of '" + e.templatePath + "' placed by '" + root.name() + "'"; };
    const auto comps = SavedComponents(mine);
    const auto& tplComps = theirs.components();
    if (comps.size() < tplComps.size() || (!isRoot && comps.size() != tplComps.size()))
      throw CannotSave(mine, where() + ", its components differ from the template's (only the copy's root takes "
                                       "added components)");
    for (size_t i = 0; i < tplComps.size(); ++i)
      if (&comps[i]->type() != &tplComps[i]->type())
        throw CannotSave(mine, where() + ", component " + std::to_string(i) + " is a " + comps[i]->type().name() +
                                   ", the template's a " + tplComps[i]->type().name());
    if (!isRoot) {
      if (mine.name() != theirs.name())
        throw CannotSave(mine, where() + ", it was renamed (the template names it '" + theirs.name() + "')");
      if (mine.activeSelf() != theirs.activeSelf() || mine.tag() != theirs.tag() || mine.layer() != theirs.layer())
        throw CannotSave(mine, where() + ", its active flag, tag or layer differs from the template's");
      places_[&mine] = &root;
    }
    e.pairs.emplace_back(&mine, &theirs);
    const auto children = SavedChildren(mine);
    const auto& tplChildren = theirs.transform().children();
    if (children.size() < tplChildren.size() || (!isRoot && children.size() != tplChildren.size()))
      throw CannotSave(mine, where() + ", its children differ from the template's (only the copy's root takes "
                                       "added children)");
    for (size_t i = 0; i < tplChildren.size(); ++i) Pair(*children[i], tplChildren[i]->gameObject(), root, e);
  }

  int64_t IdOf(const SceneObject& entry) {
    if (counting_) {
      wanted_.insert(&entry);
      return 0;
    }
    return ids_.at(&entry);
  }

  // References to saved objects: an entry by its id, an object inside a
  // template's copy by the placing entry's id and its path; others are null.
  bool SceneRef(const Object* key, Json& out) {
    auto it = places_.find(key);
    if (it == places_.end()) {
      out = nullptr;
      return true;
    }
    const SceneObject* entry = it->second;
    if (entry == key)
      out = IdOf(*entry);
    else
      out = Json{{"id", IdOf(*entry)}, {"path", PathBelow(*entry, *static_cast<const SceneObject*>(key))}};
    return true;
  }

  WriteContext SceneContext() {
    WriteContext ctx;
    ctx.assetPath = assetPath_;
    ctx.shortestFloats = true;
    ctx.sceneRef = [this](const Object* key, Json& out) { return SceneRef(key, out); };
    return ctx;
  }

  // For comparing a copy with its template: references inside either tree
  // are written relative to its root, the rest as in the file.
  WriteContext RelativeContext(const SceneObject& root) {
    WriteContext ctx = SceneContext();
    ctx.sceneRef = [this, &root](const Object* key, Json& out) {
      auto* so = dynamic_cast<const SceneObject*>(key);
      if (so && IsBelow(*so, root)) {
        out = Json{{"below", so == &root ? std::string() : PathBelow(root, *so)}};
        return true;
      }
      return SceneRef(key, out);
    };
    return ctx;
  }

  const Component& DefaultOf(const TypeInfo& type) {
    auto it = defaults_.find(&type);
    if (it != defaults_.end()) return *it->second;
    auto* o = new SceneObject("defaults");
    scratch_.adopt(o);
    scratch_.addRoot(o);
    const Component* c = o->AddComponent(type);
    defaults_[&type] = c;
    return *c;
  }

  OJson ComponentJson(const Component& c) {
    WriteContext ctx = SceneContext();
    OJson out = OJson::object();
    out["type"] = c.type().name();
    const Component& def = DefaultOf(c.type());
    c.type().forEachField([&](const FieldBase& f) {
      if (!f.stored()) return;
      Json mine, theirs;
      f.write(&c, mine, ctx);
      f.write(&def, theirs, ctx);
      if (mine != theirs) out[f.name()] = ToOrdered(mine);
    });
    return out;
  }

  // "[path/]Type[#k].field" for each stored field the copy changed.
  OJson Overrides(const Entry& e) {
    std::map<std::string, Json> changed;  // sorted, the order the loader applies them in
    WriteContext mineCtx = RelativeContext(*e.object), theirCtx = RelativeContext(*e.tpl), ctx = SceneContext();
    const std::vector<std::string>* loaded = nullptr;
    if (record_)
      if (auto it = record_->overrides.find(e.object->instanceId()); it != record_->overrides.end()) loaded = &it->second;
    for (auto [mine, theirs] : e.pairs) {
      const std::string path = mine == e.object ? "" : PathBelow(*e.object, *mine) + "/";
      const auto comps = SavedComponents(*mine);
      const auto& tplComps = theirs->components();
      // A driven pose (a model's joints, moved by its animation) is not the
      // scene's: only what the file itself overrode is written back.
      const bool pose = HasFlag(theirs->hideFlags(), HideFlags::PoseNotSaved);
      const Component* theirTransform = &theirs->transform();  // (the page's compiler captures no structured binding)
      for (size_t i = mine == e.object ? 1 : 0; i < tplComps.size(); ++i) {
        size_t k = 0;
        for (size_t j = 0; j < i; ++j) k += tplComps[j]->type().isA(tplComps[i]->type());
        const std::string address =
            path + tplComps[i]->type().name() + (k ? "#" + std::to_string(k) : "") + ".";
        tplComps[i]->type().forEachField([&](const FieldBase& f) {
          if (!f.stored()) return;
          Json a, b;
          f.write(comps[i], a, mineCtx);
          f.write(tplComps[i].get(), b, theirCtx);
          if (a == b) return;
          if (pose && tplComps[i].get() == theirTransform && !(loaded && std::count(loaded->begin(), loaded->end(), address + f.name()))) return;
          Json value;
          f.write(comps[i], value, ctx);
          changed[address + f.name()] = std::move(value);
        });
      }
    }
    OJson out = OJson::object();
    for (auto& [k, v] : changed) out[k] = ToOrdered(v);
    return out;
  }

  OJson EntryJson(const Entry& e) {
    const SceneObject& o = *e.object;
    OJson out = OJson::object();
    if (!counting_)
      if (auto it = ids_.find(&o); it != ids_.end()) out["id"] = it->second;
    out["name"] = o.name();
    // What an entry leaves out is the template root's, or a new object's.
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position, scale{1, 1, 1};
    Quaternion rotation;
    if (e.tpl) {
      out["template"] = e.templatePath;
      tag = e.tpl->tag(), layer = e.tpl->layer(), active = e.tpl->activeSelf();
      const Transform& t = e.tpl->transform();
      position = t.localPosition(), rotation = t.localRotation(), scale = t.localScale();
    }
    if (o.tag() != tag) out["tag"] = o.tag();
    if (o.layer() != layer) out["layer"] = o.layer();
    if (o.activeSelf() != active) out["active"] = o.activeSelf();
    const Transform& t = o.transform();
    if (t.localPosition() != position) out["position"] = VectorJson(t.localPosition());
    OJson components = OJson::array();
    if (t.localRotation() != rotation) {
      if (OJson r = RotationJson(t.localRotation()); !r.is_null())
        out["rotation"] = std::move(r);
      else  // a rotation that normalizing would change: the transform's field takes it as it is
        components.push_back({{"type", "Transform"}, {"localRotation", QuaternionJson(t.localRotation())}});
    }
    if (t.localScale() != scale) out["scale"] = VectorJson(t.localScale());
    if (e.tpl)
      if (OJson ov = Overrides(e); !ov.empty()) out["overrides"] = std::move(ov);
    const auto comps = SavedComponents(o);
    for (size_t i = std::max<size_t>(e.firstAddedComponent, 1); i < comps.size(); ++i)
      components.push_back(ComponentJson(*comps[i]));
    if (!components.empty()) out["components"] = std::move(components);
    OJson children = OJson::array();
    for (const Entry& c : e.children) children.push_back(EntryJson(c));
    if (!children.empty()) out["children"] = std::move(children);
    return out;
  }

  OJson Document(const std::vector<Entry>& entries) {
    OJson doc = OJson::object();
    doc["name"] = scene_.name();
    WriteContext ctx = SceneContext();
    for (auto& [key, value] : WriteSceneSections(scene_, ctx)) doc[key] = ToOrdered(value);
    OJson objects = OJson::array();
    for (const Entry& e : entries) objects.push_back(EntryJson(e));
    doc["objects"] = std::move(objects);
    return doc;
  }
};

}  // namespace

std::string SceneFile::Save(const Scene& scene, AssetDatabase& assets) { return Writer(scene, assets).Run(); }

void SceneFile::Save(const Scene& scene, AssetDatabase& assets, const std::string& path) {
  const std::string text = Save(scene, assets);
  const std::string temp = path + ".saving";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << text;
    f.flush();
    if (!f) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      throw std::runtime_error("cannot write '" + temp + "'");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw std::runtime_error("cannot replace '" + path + "': " + ec.message());
  }
}

}  // namespace eng
