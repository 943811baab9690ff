/*
 * Turns an object's registered fields into JSON text and overwrites an object from such text.
 * Writing walks the fields into a JSON document and dumps it. Reading works in two stages: the
 * text is applied to a scratch copy of the object, and only when that succeeds are the fields
 * copied back. Exceptions from the field code are caught and returned as EINVAL errors.
 */
#include "engine/storage/JsonSerializer.hpp"

#include <cerrno>
#include <memory>

#include "engine/assets/Asset.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {
namespace {

Error Invalid(std::string text) { return Error{EINVAL, std::move(text)}; }

std::string TypeLabel(const Object& o) { return "a " + o.type().name(); }

}  // namespace

Result<std::string> JsonSerializer::ToJson(const Object& object) {
  // The callback runs before the field walk so that changes it makes to the stored fields are
  // written too.
  if (auto* so = dynamic_cast<const SettingsAsset*>(&object)) const_cast<SettingsAsset*>(so)->OnBeforeSerialize();
  WriteContext ctx;
  ctx.assetPath = [](const Object* o) -> std::string {
    auto* a = dynamic_cast<const Asset*>(o);
    return a ? a->assetPath() : std::string();
  };
  try {
    Json out = Json::object();
    WriteRecordFields(object.type(), &object, out, ctx);
    return out.dump();
  } catch (const std::exception& e) {
    return Invalid("cannot write " + TypeLabel(object) + " as JSON: " + e.what());
  }
}

Status JsonSerializer::FromJsonOverwrite(std::string_view json, Object& object) {
  const TypeInfo& type = object.type();
  std::string why;
  auto parsed = ParseJsonText(json, &why);
  if (!parsed) return Invalid("not valid JSON: " + why);
  Json doc = std::move(*parsed);
  if (!doc.is_object()) return Invalid("the JSON text is not an object");
  if (!type.instantiable())
    return Invalid("cannot read into " + TypeLabel(object) + ": the type has no default constructor");

  std::unique_ptr<Object> scratch(type.create());
  ReadContext rc;
  rc.loadAsset = [](const std::string& path, const TypeInfo& want) -> Object* {
    Engine* e = Engine::CurrentOrNull();
    if (!e) throw std::runtime_error("asset '" + path + "' cannot be loaded without an engine");
    return e->assets().LoadOrThrow(path, want);
  };
  CloneContext same;  // no remapping: references stay as they are
  auto* behaviour = dynamic_cast<Behaviour*>(&object);
  bool enable = behaviour && behaviour->enabled();
  try {
    // Starting from the object's present values is what lets fields missing from the text keep
    // them.
    CopyRecordFields(type, &object, scratch.get(), same);
    ReadRecordFields(type, scratch.get(), doc, rc);
    if (behaviour) {
      // The flag must change through setEnabled so that the engine sees it.
      enable = static_cast<Behaviour*>(scratch.get())->enabled();
      // Puts the object's current flag back into the scratch copy, so that the field copy below
      // leaves it alone and setEnabled sees a real change. With an enabled object and a text that
      // disables it, enable is false, the copy carries true, and setEnabled(false) makes the
      // switch.
      Behaviour::StaticType().findField("enabled")->read(scratch.get(), Json(behaviour->enabled()), rc);
    }
  } catch (const std::exception& e) {
    return Invalid("cannot read " + TypeLabel(object) + " from JSON: " + e.what());
  }
  // Both copies come from values that were just read or copied, so this
  // cannot fail half-way; only the object's own callback below can throw.
  try {
    CopyRecordFields(type, scratch.get(), &object, same);
    if (behaviour) behaviour->setEnabled(enable);
    // Comes last so that the callback sees the new field values and the final enabled state.
    if (auto* so = dynamic_cast<SettingsAsset*>(&object)) so->OnAfterDeserialize();
  } catch (const std::exception& e) {
    return Invalid("reading " + TypeLabel(object) + " from JSON: " + e.what());
  }
  return {};
}

}  // namespace eng
