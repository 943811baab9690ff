#include "engine/reflect/Reflect.hpp"

#include "engine/scene/Component.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

std::string ReadContext::jsonPath() const {
  std::string p;
  for (auto& s : pathStack) {
    if (!s.empty() && s[0] != '[' && !p.empty()) p += '.';
    p += s;
  }
  return p.empty() ? "$" : p;
}

void ReadRecordFields(const TypeInfo& t, void* rec, const Json& in, ReadContext& ctx) {
  t.forEachField([&](const FieldBase& f) {
    if (!f.stored()) return;
    auto it = in.find(f.name());
    if (it == in.end()) return;  // missing fields keep their current value
    PathScope p(ctx, f.name());
    f.read(rec, *it, ctx);
  });
}

void WriteRecordFields(const TypeInfo& t, const void* rec, Json& out, WriteContext& ctx) {
  t.forEachField([&](const FieldBase& f) {
    if (!f.stored()) return;
    Json j;
    f.write(rec, j, ctx);
    out[f.name()] = std::move(j);
  });
}

void CopyRecordFields(const TypeInfo& t, const void* src, void* dst, CloneContext& ctx) {
  t.forEachField([&](const FieldBase& f) {
    if (f.stored()) f.copy(src, dst, ctx);
  });
}

Object* ReadObjectRef(const Json& in, const TypeInfo& want, ReadContext& ctx) {
  if (in.is_null()) return nullptr;
  Object* o = nullptr;
  if (in.is_string()) {
    if (!ctx.loadAsset) ctx.fail("asset references are not allowed here");
    try {
      o = ctx.loadAsset(in.get<std::string>(), want);
    } catch (const LoadError&) {
      throw;
    } catch (const std::exception& e) {
      ctx.fail(e.what());  // at this value's JSON path, not the component's
    }
  } else if (in.is_number_integer()) {
    auto it = ctx.idToObject.find(in.get<int64_t>());
    if (it == ctx.idToObject.end()) ctx.fail("no object with id " + std::to_string(in.get<int64_t>()));
    o = it->second;
  } else if (in.is_object() && in.contains("instanceID")) {
    // Save files keep references as instance ids, which do not outlive the run.
    return nullptr;
  } else {
    ctx.fail("expected an object id, an asset path or null");
  }
  if (!o) return nullptr;
  if (o->type().isA(want)) return o;
  // A reference to a scene object stands for its component of the wanted type.
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    for (auto& c : so->components())
      if (c->type().isA(want)) return c.get();
    ctx.fail("object '" + so->name() + "' has no component of type " + want.name());
  }
  if (auto* comp = dynamic_cast<Component*>(o); comp && want.isA(SceneObject::StaticType()))
    return &comp->gameObject();
  ctx.fail("object '" + o->name() + "' is a " + o->type().name() + ", not a " + want.name());
}

void WriteObjectRef(const Object* o, Json& out, WriteContext& ctx) {
  if (!o) {
    out = nullptr;
    return;
  }
  if (ctx.assetPath) {
    std::string p = ctx.assetPath(o);
    if (!p.empty()) {
      out = p;
      return;
    }
  }
  const Object* key = o;
  if (auto* c = dynamic_cast<const Component*>(o)) key = &c->gameObject();
  auto it = ctx.objectToId.find(key);
  if (it != ctx.objectToId.end()) {
    out = it->second;
    return;
  }
  out = Json{{"instanceID", o->instanceId()}};
}

}  // namespace eng
