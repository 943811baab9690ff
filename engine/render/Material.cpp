/*
 * Keeps a material's shader name, render queue and named properties, and builds materials from
 * JSON. Properties live in one list per value type; the setters write through to these lists and
 * raise revision_, which marks that the contents changed. FromJson fills a new material section by
 * section through the same setters. The asset loader calls it for files, and the reloader copies
 * the fresh result into the existing object, so those who hold the material see the new values.
 */
#include "engine/render/Material.hpp"

#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Shader.hpp"
#include "engine/runtime/Log.hpp"

namespace eng {

// Only these two fields are described here; the property lists are read by FromJson.
CG_DEFINE_TYPE(Material, Asset, "Material") {
  b.field("shader", &Material::shaderName_);
  b.field("renderQueue", &Material::renderQueue);
}

namespace {
// A linear search by name. The pointer is good only until the list next grows, as that may move
// its elements.
template <class V>
V* FindIn(Material::Sheet<V>& s, std::string_view n) {
  for (auto& [k, v] : s)
    if (k == n) return &v;
  return nullptr;
}
template <class V>
const V* FindIn(const Material::Sheet<V>& s, std::string_view n) {
  for (auto& [k, v] : s)
    if (k == n) return &v;
  return nullptr;
}
// Overwrites in place or appends, so a name occurs at most once in a list and the order of first
// use is kept. Lists are separate: the same name may stand in both the floats and the colours.
template <class V>
void Put(Material::Sheet<V>& s, std::string_view n, V v) {
  if (V* p = FindIn(s, n))
    *p = std::move(v);
  else
    s.emplace_back(std::string(n), std::move(v));
}

// The value is never read. Initialising it at program start is what registers the loader and the
// reloader.
[[maybe_unused]] const bool kMaterialLoader = [] {
  AssetDatabase::RegisterLoader(Material::StaticType(), [](AssetDatabase& db, const std::string& path) {
    if (!path.ends_with(".mat.json")) throw std::runtime_error("materials are *.mat.json files");
    return std::unique_ptr<Object>(Material::FromJson(db.readText(path), &db).release());
  });
  // Renderers hold the material itself: its new sheet draws from the next frame.
  AssetDatabase::RegisterReloader(Material::StaticType(), [](Object& asset, std::unique_ptr<Object> fresh) {
    // Copies into the old object instead of replacing it, so pointers to the material stay valid;
    // CopyFrom raises the revision.
    static_cast<Material&>(asset).CopyFrom(static_cast<const Material&>(*fresh));
  });
  return true;
}();
}  // namespace

void Material::setShader(std::string_view name) {
  shaderName_ = std::string(name);
  ++revision_;
}

// Looked up by name on each call, so nothing here holds on to a shader. The name may be one that
// no shader has.
const Shader* Material::shader() const { return Shader::Find(shaderName_); }

// True if any list has the name, whatever its type: a name set as a colour counts here, yet
// GetFloat on it returns 0.
bool Material::HasProperty(std::string_view n) const {
  return FindIn(floats_, n) || FindIn(ints_, n) || FindIn(colors_, n) || FindIn(vectors_, n) ||
         FindIn(floatArrays_, n) || FindIn(colorArrays_, n) || FindIn(textures_, n);
}

void Material::SetFloat(std::string_view n, float v) {
  if (float* p = FindIn(floats_, n))
    *p = v;
  else
    floats_.emplace_back(std::string(n), v);
  // Raised on every set, even when the value is the same.
  ++revision_;
}
// A missing name is not an error: getters fall back to a default, such as 0 here, white for
// colours and null for textures.
float Material::GetFloat(std::string_view n) const {
  const float* p = FindIn(floats_, n);
  return p ? *p : 0.0f;
}
void Material::SetInt(std::string_view n, int v) {
  Put(ints_, n, v);
  ++revision_;
}
int Material::GetInt(std::string_view n) const {
  const int* p = FindIn(ints_, n);
  return p ? *p : 0;
}
void Material::SetColor(std::string_view n, Color c) {
  Put(colors_, n, c);
  ++revision_;
}
Color Material::GetColor(std::string_view n) const {
  const Color* p = FindIn(colors_, n);
  return p ? *p : Color::white();
}
void Material::SetVector(std::string_view n, Vector4 v) {
  Put(vectors_, n, v);
  ++revision_;
}
Vector4 Material::GetVector(std::string_view n) const {
  const Vector4* p = FindIn(vectors_, n);
  return p ? *p : Vector4{};
}
void Material::SetFloatArray(std::string_view n, std::vector<float> v) {
  Put(floatArrays_, n, std::move(v));
  ++revision_;
}
// The result refers into the material, so setting arrays may invalidate it; copy it to keep it
// longer. The static empty vector gives a missing name something to refer to.
const std::vector<float>& Material::GetFloatArray(std::string_view n) const {
  static const std::vector<float> empty;
  const auto* p = FindIn(floatArrays_, n);
  return p ? *p : empty;
}
void Material::SetColorArray(std::string_view n, std::vector<Color> v) {
  Put(colorArrays_, n, std::move(v));
  ++revision_;
}
const std::vector<Color>& Material::GetColorArray(std::string_view n) const {
  static const std::vector<Color> empty;
  const auto* p = FindIn(colorArrays_, n);
  return p ? *p : empty;
}
void Material::SetTexture(std::string_view n, Texture* t) {
  // A null texture is stored as an entry, so HasProperty is then true while GetTexture returns
  // null.
  Put(textures_, n, Ref<Texture>(t));
  ++revision_;
}
Texture* Material::GetTexture(std::string_view n) const {
  const auto* p = FindIn(textures_, n);
  return p ? p->get() : nullptr;
}

void Material::CopyFrom(const Material& o) {
  // Copying onto itself changes nothing, so the revision stays too.
  if (&o == this) return;
  shaderName_ = o.shaderName_;
  renderQueue = o.renderQueue;
  floats_ = o.floats_;
  ints_ = o.ints_;
  colors_ = o.colors_;
  vectors_ = o.vectors_;
  floatArrays_ = o.floatArrays_;
  colorArrays_ = o.colorArrays_;
  textures_ = o.textures_;
  // Counts up its own revision rather than taking the other's. If both stood at 5, a copied 5
  // would look unchanged; 6 does not.
  ++revision_;
}

// The copy has its own property lists, so setting values on it leaves the original alone, but it
// refers to the same textures. The caller owns it.
std::unique_ptr<Material> Material::Instantiate() const {
  auto m = std::make_unique<Material>();
  m->CopyFrom(*this);
  m->setName(name() + " (Instance)");
  return m;
}

// Throws std::runtime_error on bad input; the half-filled material is then freed by its
// unique_ptr. `db` may be null, in which case no asset loading function is set.
std::unique_ptr<Material> Material::FromJson(const std::string& text, AssetDatabase* db) {
  std::string why;
  auto parsed = ParseJsonText(text, &why);
  if (!parsed) throw std::runtime_error("not valid JSON: " + why);
  const Json& doc = *parsed;
  if (!doc.is_object()) throw std::runtime_error("not a JSON object");
  auto m = std::make_unique<Material>();
  ReadContext ctx;
  if (db) ctx.loadAsset = [db](const std::string& p, const TypeInfo& want) { return db->LoadOrThrow(p, want); };
  try {
    for (const auto& item : doc.items()) {
      // Plain references: a lambda may not capture a structured binding before C++20 in every compiler.
      const std::string& key = item.key();
      const Json& val = item.value();
      // PathScope objects nest with the JSON (section, name, setting), so an error can say where
      // in the file it arose.
      PathScope ps(ctx, key);
      // Shared by the property sections: checks that the value is an object and calls `each` for
      // every entry, inside that entry's own path.
      auto section = [&](auto&& each) {
        if (!val.is_object()) ctx.fail("expected an object of name: value");
        for (auto& [n, v] : val.items()) {
          PathScope pn(ctx, n);
          each(n, v);
        }
      };
      if (key == "shader") {
        Codec<std::string>::read(m->shaderName_, val, ctx);
        // An unknown shader gives only a warning and the name is kept, since shader() looks it up
        // again later.
        if (!Shader::Find(m->shaderName_)) Log::Warning("Material: unknown shader '" + m->shaderName_ + "'");
      } else if (key == "renderQueue") {
        Codec<int>::read(m->renderQueue, val, ctx);
      } else if (key == "floats") {
        section([&](const std::string& n, const Json& v) {
          float f = 0;
          Codec<float>::read(f, v, ctx);
          m->SetFloat(n, f);
        });
      } else if (key == "ints") {
        section([&](const std::string& n, const Json& v) {
          int i = 0;
          Codec<int>::read(i, v, ctx);
          m->SetInt(n, i);
        });
      } else if (key == "colors") {
        section([&](const std::string& n, const Json& v) {
          Color c;
          Codec<Color>::read(c, v, ctx);
          m->SetColor(n, c);
        });
      } else if (key == "vectors") {
        section([&](const std::string& n, const Json& v) {
          // Read through the colour codec and copied over in order: r, g, b, a become x, y, z, w.
          Color c;  // four floats
          Codec<Color>::read(c, v, ctx);
          m->SetVector(n, {c.r, c.g, c.b, c.a});
        });
      } else if (key == "floatArrays") {
        section([&](const std::string& n, const Json& v) {
          std::vector<float> a;
          Codec<std::vector<float>>::read(a, v, ctx);
          m->SetFloatArray(n, std::move(a));
        });
      } else if (key == "colorArrays") {
        section([&](const std::string& n, const Json& v) {
          std::vector<Color> a;
          Codec<std::vector<Color>>::read(a, v, ctx);
          m->SetColorArray(n, std::move(a));
        });
      } else if (key == "textures") {
        section([&](const std::string& n, const Json& v) {
          Ref<Texture> t;
          // A texture comes in two forms: a plain reference, handled here, or an object with a
          // path and settings.
          if (!v.is_object()) {
            Codec<Ref<Texture>>::read(t, v, ctx);
            m->SetTexture(n, t.get());
            return;
          }
          // {"path": ..., and sampling settings}: they are the texture's own, shared by its other users.
          if (!v.contains("path")) ctx.fail("expected \"path\" and the texture's settings");
          {
            // The path is read before the loop over the settings, so the texture is there whatever
            // the order of the keys, even with "filterMode" written ahead of "path".
            PathScope pp(ctx, "path");
            Codec<Ref<Texture>>::read(t, v["path"], ctx);
          }
          for (auto& [k, x] : v.items()) {
            PathScope pk(ctx, k);
            Texture* tex = t.get();
            if (k == "path") continue;
            // An object holding only a path may end up with a null texture; one that also has
            // settings may not.
            if (!tex) ctx.fail("no texture to set it on");
            // These write to the texture itself, not to the material. If two materials give one
            // texture different wrap modes, the last one read wins.
            if (k == "wrapModeU") Codec<TextureWrapMode>::read(tex->wrapModeU, x, ctx);
            else if (k == "wrapModeV") Codec<TextureWrapMode>::read(tex->wrapModeV, x, ctx);
            else if (k == "filterMode") Codec<FilterMode>::read(tex->filterMode, x, ctx);
            else if (k == "sRGB") Codec<bool>::read(tex->sRGB, x, ctx);
            else ctx.fail("unknown texture setting (path, wrapModeU, wrapModeV, filterMode, sRGB)");
          }
          m->SetTexture(n, t.get());
        });
      } else {
        // Unknown keys are errors, so a misspelling such as "float" for "floats" is reported
        // instead of silently losing the values.
        ctx.fail("unknown material key");
      }
    }
  } catch (const LoadError& e) {
    // Callers see one exception type for both syntax and content errors; only the message is
    // carried over.
    throw std::runtime_error(e.what());
  }
  return m;
}

}  // namespace eng
