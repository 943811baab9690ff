/*
 * Moves reflected records between memory and JSON, and copies them between objects. The record
 * functions walk a type's fields, skip those not stored and leave each value to its field.
 * ReadObjectRef and WriteObjectRef handle references between objects, which appear as ids, asset
 * paths or small JSON objects. Read errors go through ReadContext, whose pathStack supplies the
 * JSON path, so nested reads have to hold a PathScope while they run.
 */
#include "engine/reflect/Reflect.hpp"

#include "engine/reflect/ErrorText.hpp"
#include "engine/reflect/FieldError.hpp"

#include <cstdio>
#include <cstdlib>

namespace eng {

std::string ReadContext::jsonPath() const { return FormatJsonPath(pathStack); }

// Finds the fewest digits that read back as the same float, so 0.1f yields 0.1 and not
// 0.10000000149011612. Nine significant digits are enough for any finite float.
double ShortestDecimal(float v) {
  char buf[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  const double d = std::strtod(buf, nullptr);
  // Read back as a double first, then narrowed: that can round differently
  // from reading a float directly, so keep the exact value when it would.
  return static_cast<float>(d) == v ? d : static_cast<double>(v);
}

// The same search for doubles, where 17 significant digits are enough for any finite value.
std::string ShortestText(double v) {
  char buf[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

void FieldBase::readElement(void*, size_t, const Json&, ReadContext& ctx) const { FailNotAList(*this, ctx); }

void FailNotAList(const FieldBase& f, ReadContext& ctx) {
  ctx.fail("field '" + f.name() + "' holds a " + f.typeName() + ", not a list");
}
void FailElementIndex(const FieldBase& f, size_t index, size_t size, ReadContext& ctx) {
  ctx.fail("field '" + f.name() + "' has " + std::to_string(size) + " element" + (size == 1 ? "" : "s") +
           ", no [" + std::to_string(index) + "]");
}

void AfterDeserializeFailed(const std::exception& e, ReadContext& ctx) {
  // Joins the field to the record's path: objects[0] and valueData give objects[0].valueData,
  // while a field starting with '[' is added without a dot.
  std::string path = ctx.jsonPath();
  if (auto* info = dynamic_cast<const FieldErrorInfo*>(&e); info && !info->field.empty())
    path += (info->field[0] == '[' ? "" : ".") + info->field;
  LoadError error(path, e.what());
  // Without a handler the error ends the load; with one it is only reported and control returns to
  // the caller.
  if (!ctx.afterLoadFailed) throw error;
  ctx.afterLoadFailed(error);
}

// Looks up the type's fields in the JSON, not the reverse, so a key that matches no stored field
// is ignored here.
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

namespace {
// The caller has to make sure "path" exists, because looking up a missing key on a const Json is
// undefined. The search starts at the object with the given id, or at ctx.pathBase when there is
// none.
Object* ReadPathRef(const Json& in, ReadContext& ctx) {
  for (auto& [key, v] : in.items())
    if (key != "id" && key != "path") ctx.fail("a reference by path takes \"id\" and \"path\", not \"" + key + "\"");
  const Json& path = in["path"];
  if (!path.is_string()) ctx.fail("\"path\" must be a string");
  Object* from = ctx.pathBase;
  if (auto id = in.find("id"); id != in.end()) {
    if (!id->is_number_integer()) ctx.fail("\"id\" must be an integer");
    auto it = ctx.idToObject.find(id->get<int64_t>());
    if (it == ctx.idToObject.end()) ctx.fail("no object with id " + std::to_string(id->get<int64_t>()));
    from = it->second;
  }
  if (!from) ctx.fail("a reference by path needs an \"id\" here (only an override may leave it out)");
  if (!ctx.findChild) ctx.fail("references by path are not allowed here");
  try {
    // A LoadError passes through unchanged; other exceptions are raised again through ctx.fail so
    // that they carry this value's JSON path.
    return ctx.findChild(*from, path.get<std::string>());
  } catch (const LoadError&) {
    throw;
  } catch (const std::exception& e) {
    ctx.fail(e.what());
  }
}
}  // namespace

// Relies on ctx.fail not returning: the code after each check uses the value that was just tested.
// Null input, and an asset loader that returns null, both give a null reference without an error.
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
  } else if (in.is_object() && in.contains("path")) {
    o = ReadPathRef(in, ctx);
  } else {
    ctx.fail("expected an object id, {\"id\": id, \"path\": \"a/b\"}, an asset path or null");
  }
  if (!o) return nullptr;
  if (o->type().isA(want)) return o;
  // An object of another type may still offer a substitute of the wanted type through referenceAs.
  // If it gives a reason for refusing, that reason replaces the general type error.
  std::string whyNot;
  if (Object* alt = o->referenceAs(want, whyNot)) return alt;
  if (!whyNot.empty()) ctx.fail(whyNot);
  ctx.fail("object '" + o->name() + "' is a " + o->type().name() + ", not a " + want.name());
}

// Tries the forms in a fixed order: asset path, the sceneRef hook, scene id, then instance id. An
// empty asset path means the object is not an asset and the search goes on.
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
  // Scene lookups use the reference key, which may be a different object from o, while the asset
  // path and the instance id come from o itself.
  const Object* key = o->referenceKey();
  if (ctx.sceneRef && ctx.sceneRef(key, out)) return;
  auto it = ctx.objectToId.find(key);
  if (it != ctx.objectToId.end()) {
    out = it->second;
    return;
  }
  // Last resort for an object with no id in this output; ReadObjectRef turns this form back into
  // null.
  out = Json{{"instanceID", o->instanceId()}};
}

}  // namespace eng
