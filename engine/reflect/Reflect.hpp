#pragma once
// Field codecs and the TypeBuilder. Include this only in .cpp files that
// register types (it brings in the full JSON library).
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/math/Bounds.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Gradient.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/reflect/EnumNames.hpp"
#include "engine/reflect/ErrorText.hpp"
#include "engine/reflect/TypeInfo.hpp"
#include "engine/identity/Object.hpp"
#include "engine/identity/RemapTable.hpp"

namespace eng {

// Error while reading a file; `path` is the JSON path of the bad value.
class LoadError : public std::runtime_error {
 public:
  LoadError(const std::string& jsonPath, const std::string& what)
      : std::runtime_error(jsonPath + ": " + what), path(jsonPath) {}
  std::string path;
};

struct ReadContext {
  // Scene-local ids to objects (scene files); empty for save files.
  std::unordered_map<int64_t, Object*> idToObject;
  // Resolves an asset path to an asset of the wanted type; throws on failure.
  std::function<Object*(const std::string& path, const TypeInfo& want)> loadAsset;
  // Instance ids (save files written with instance ids) back to live objects.
  bool resolveInstanceIds = false;
  std::vector<std::string> pathStack;
  // References into an instance, {"id": N, "path": "Body/Wheel FL"}: the
  // object at a name path below another (the scene loader sets it; throws with
  // the reason). Without "id" the path starts at `pathBase`, the instance an
  // override belongs to.
  std::function<Object*(Object& from, const std::string& path)> findChild;
  Object* pathBase = nullptr;
  // A record whose after-load step fails (a dictionary whose lists do not
  // pair up). Unset, the read fails with the field's JSON path; a loader that
  // keeps what the step rebuilt before the error reports it here instead.
  std::function<void(const LoadError&)> afterLoadFailed;
  std::string jsonPath() const;
  [[noreturn]] void fail(const std::string& what) const { throw LoadError(jsonPath(), what); }
};

struct WriteContext {
  // Object to scene-local id (scene saving); when empty, refs are written as instance ids.
  std::unordered_map<const Object*, int64_t> objectToId;
  std::function<std::string(const Object*)> assetPath;  // "" when the object is not an asset
  // Scene saving: writes a reference to a scene object (the reference key of
  // a component) and returns true, else the id table and instance ids apply.
  std::function<bool(const Object* key, Json& out)> sceneRef;
  // Floats as the double nearest their shortest decimal form, so a file
  // reads "0.1" where the float's exact value would take 17 digits; reading
  // it back gives the same float.
  bool shortestFloats = false;
};

// The double nearest the shortest decimal that reads back as `v`.
double ShortestDecimal(float v);
// The shortest decimal text ("%g" style) that reads back to exactly `v`.
// Through printf and strtod: not every standard library (the browser build's)
// formats floating point with to_chars.
std::string ShortestText(double v);

struct CloneContext {
  RemapTable remap;  // originals inside the copied subtree -> their copies
  // Set while a copy's single sweep runs: a reference to a scene object or
  // component not copied yet may name one the sweep reaches later, so the
  // field reading it is marked `unresolved` and copied again at the end.
  bool sweeping = false;
  bool unresolved = false;
  // The copy of `o`, or `o` itself when it is not part of the copy.
  Object* map(Object* o) {
    if (!o) return nullptr;
    if (Object* m = remap.find(o)) return m;
    if (sweeping && o->inSceneGraph()) unresolved = true;
    return o;
  }
};

struct PathScope {
  PathScope(ReadContext& c, std::string seg) : ctx(c) { ctx.pathStack.push_back(std::move(seg)); }
  ~PathScope() { ctx.pathStack.pop_back(); }
  ReadContext& ctx;
};

template <class T, class = void>
struct Codec;  // specialise for value types; records and enums are handled below

// A codec may say what it holds (`static std::string typeName()`) and, for an
// enumeration, its value names; the component list shows both.
template <class T>
std::string FieldTypeName() {
  if constexpr (requires { Codec<T>::typeName(); })
    return Codec<T>::typeName();
  else
    return "value";
}
template <class T>
std::vector<std::pair<std::string, long long>> FieldEnumValues() {
  if constexpr (requires { Codec<T>::enumValues(); })
    return Codec<T>::enumValues();
  else
    return {};
}

// A JSON integer that T can hold; a bigger one must fail rather than wrap.
template <class T>
bool IntegerFits(const Json& in) {
  using L = std::numeric_limits<T>;
  if (in.is_number_unsigned()) return in.get<uint64_t>() <= static_cast<uint64_t>(L::max());
  const int64_t v = in.get<int64_t>();
  if constexpr (std::is_signed_v<T>)
    return v >= static_cast<int64_t>(L::min()) && v <= static_cast<int64_t>(L::max());
  else
    return v >= 0 && static_cast<uint64_t>(v) <= static_cast<uint64_t>(L::max());
}

// Records declare StaticType() via CG_RECORD and are written as JSON objects.
template <class T>
concept ReflectedRecord = requires { T::StaticType(); } && !std::is_base_of_v<Object, T>;

void ReadRecordFields(const TypeInfo& t, void* rec, const Json& in, ReadContext& ctx);
void WriteRecordFields(const TypeInfo& t, const void* rec, Json& out, WriteContext& ctx);
void CopyRecordFields(const TypeInfo& t, const void* src, void* dst, CloneContext& ctx);

// Serialization callbacks: a record may define OnBeforeSerialize / OnAfterDeserialize.
template <class T>
void CallBeforeSerialize(T& v) {
  if constexpr (requires { v.OnBeforeSerialize(); }) v.OnBeforeSerialize();
}
template <class T>
void CallAfterDeserialize(T& v) {
  if constexpr (requires { v.OnAfterDeserialize(); }) v.OnAfterDeserialize();
}
// Turns the step's error into a LoadError at the record's path (plus the field
// the error names) and hands it to ctx.afterLoadFailed, or throws it.
void AfterDeserializeFailed(const std::exception& e, ReadContext& ctx);
template <class T>
void CallAfterDeserialize(T& v, ReadContext& ctx) {
  try {
    CallAfterDeserialize(v);
  } catch (const LoadError&) {
    throw;
  } catch (const std::exception& e) {
    AfterDeserializeFailed(e, ctx);
  }
}

template <class T>
struct Codec<T, std::enable_if_t<ReflectedRecord<T>>> {
  static void write(const T& v, Json& out, WriteContext& ctx) {
    CallBeforeSerialize(const_cast<T&>(v));
    out = Json::object();
    WriteRecordFields(T::StaticType(), &v, out, ctx);
  }
  static void read(T& v, const Json& in, ReadContext& ctx) {
    if (!in.is_object()) ctx.fail("expected an object");
    ReadRecordFields(T::StaticType(), &v, in, ctx);
    CallAfterDeserialize(v, ctx);
  }
  static void copy(const T& s, T& d, CloneContext& ctx) {
    CallBeforeSerialize(const_cast<T&>(s));
    CopyRecordFields(T::StaticType(), &s, &d, ctx);
    CallAfterDeserialize(d);
  }
  static std::string typeName() { return T::StaticType().name(); }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void write(const T& v, Json& out, [[maybe_unused]] WriteContext& ctx) {
    if constexpr (std::is_floating_point_v<T>) {
      // JSON has no NaN or infinities; keep them as text so they round-trip.
      if (std::isnan(v)) { out = "NaN"; return; }
      if (std::isinf(v)) { out = v > 0 ? "Infinity" : "-Infinity"; return; }
    }
    if constexpr (std::is_same_v<T, float>) {
      if (ctx.shortestFloats) {
        out = ShortestDecimal(v);
        return;
      }
    }
    out = v;
  }
  static void read(T& v, const Json& in, ReadContext& ctx) {
    if constexpr (std::is_floating_point_v<T>) {
      if (in.is_string()) {
        const auto& s = in.get_ref<const std::string&>();
        if (s == "NaN") { v = std::numeric_limits<T>::quiet_NaN(); return; }
        if (s == "Infinity") { v = std::numeric_limits<T>::infinity(); return; }
        if (s == "-Infinity") { v = -std::numeric_limits<T>::infinity(); return; }
      }
      if (!in.is_number()) ctx.fail("expected a number");
      const double d = in.get<double>();
      if (std::isfinite(d) && std::isinf(static_cast<T>(d))) ctx.fail("number out of range");
      v = static_cast<T>(d);
    } else {
      if (!in.is_number_integer()) ctx.fail("expected an integer");
      if (!IntegerFits<T>(in)) ctx.fail("integer out of range");
      v = in.get<T>();
    }
  }
  static void copy(const T& s, T& d, CloneContext&) { d = s; }
  static std::string typeName() {
    if constexpr (std::is_floating_point_v<T>) return sizeof(T) == 4 ? "float" : "double";
    else if constexpr (std::is_signed_v<T>) return "int" + std::to_string(sizeof(T) * 8);
    else return "uint" + std::to_string(sizeof(T) * 8);
  }
};

template <>
struct Codec<bool> {
  static void write(const bool& v, Json& out, WriteContext&) { out = v; }
  static void read(bool& v, const Json& in, ReadContext& ctx) {
    if (!in.is_boolean()) ctx.fail("expected true or false");
    v = in.get<bool>();
  }
  static void copy(const bool& s, bool& d, CloneContext&) { d = s; }
  static std::string typeName() { return "bool"; }
};

template <>
struct Codec<std::string> {
  static void write(const std::string& v, Json& out, WriteContext&) { out = v; }
  static void read(std::string& v, const Json& in, ReadContext& ctx) {
    if (!in.is_string()) ctx.fail("expected a string");
    v = in.get<std::string>();
  }
  static void copy(const std::string& s, std::string& d, CloneContext&) { d = s; }
  static std::string typeName() { return "string"; }
};

// "LightType" for eng::LightType: the engine's namespace says nothing to a designer.
template <class T>
std::string EnumDisplayName() {
  std::string n = EnumNames<T>::name;
  return n.rfind("eng::", 0) == 0 ? n.substr(5) : n;
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = std::underlying_type_t<T>;
  static void write(const T& v, Json& out, WriteContext&) { out = static_cast<U>(v); }
  static void read(T& v, const Json& in, ReadContext& ctx) {
    if constexpr (NamedEnum<T>) {
      // A name or a listed number; anything else names what is allowed.
      if (in.is_string()) {
        for (const auto& [name, value] : EnumNames<T>::values)
          if (in.get_ref<const std::string&>() == name) {
            v = value;
            return;
          }
      } else if (in.is_number_integer() && IntegerFits<U>(in)) {
        for (const auto& entry : EnumNames<T>::values)
          if (static_cast<U>(entry.second) == in.get<U>()) {
            v = entry.second;
            return;
          }
      }
      std::string allowed;
      for (const auto& [name, value] : EnumNames<T>::values)
        allowed += (allowed.empty() ? "" : ", ") + std::string(name) + " (" +
                   std::to_string(static_cast<long long>(static_cast<U>(value))) + ")";
      ctx.fail(in.dump() + " is not a value of " + EnumDisplayName<T>() + ": expected one of " + allowed);
    } else {
      if (!in.is_number_integer()) ctx.fail("expected an integer enumeration value");
      if (!IntegerFits<U>(in)) ctx.fail("enumeration value out of range");
      v = static_cast<T>(in.get<U>());
    }
  }
  static void copy(const T& s, T& d, CloneContext&) { d = s; }
  static std::string typeName() {
    if constexpr (NamedEnum<T>) return "enum " + EnumDisplayName<T>();
    else return "enum (a number)";
  }
  static std::vector<std::pair<std::string, long long>> enumValues() {
    std::vector<std::pair<std::string, long long>> out;
    if constexpr (NamedEnum<T>)
      for (const auto& [name, value] : EnumNames<T>::values) out.emplace_back(name, static_cast<long long>(value));
    return out;
  }
};

// Fixed-size float tuples: vectors, quaternions, colours.
template <class T, int N>
struct FloatTupleCodec {
  static float* f(T& v) { return reinterpret_cast<float*>(&v); }
  static const float* f(const T& v) { return reinterpret_cast<const float*>(&v); }
  // Elements go through the float codec, so NaN and infinities survive
  // (JSON itself would write them as null, which no reader takes back).
  static void write(const T& v, Json& out, WriteContext& ctx) {
    out = Json::array();
    for (int i = 0; i < N; ++i) {
      Json j;
      Codec<float>::write(f(v)[i], j, ctx);
      out.push_back(std::move(j));
    }
  }
  static void read(T& v, const Json& in, ReadContext& ctx) {
    if (!in.is_array() || in.size() != static_cast<size_t>(N) )
      ctx.fail("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
      PathScope p(ctx, "[" + std::to_string(i) + "]");
      Codec<float>::read(f(v)[i], in[i], ctx);
    }
  }
  static void copy(const T& s, T& d, CloneContext&) { d = s; }
};
template <> struct Codec<Vector2> : FloatTupleCodec<Vector2, 2> { static std::string typeName() { return "Vector2"; } };
template <> struct Codec<Vector3> : FloatTupleCodec<Vector3, 3> { static std::string typeName() { return "Vector3"; } };
template <> struct Codec<Quaternion> : FloatTupleCodec<Quaternion, 4> { static std::string typeName() { return "Quaternion"; } };
template <> struct Codec<Color> : FloatTupleCodec<Color, 4> { static std::string typeName() { return "Color"; } };
template <> struct Codec<Rect> : FloatTupleCodec<Rect, 4> { static std::string typeName() { return "Rect"; } };
template <> struct Codec<Bounds> : FloatTupleCodec<Bounds, 6> { static std::string typeName() { return "Bounds"; } };

// Gradients (GradientCodec.cpp). A bad value leaves the gradient as it was.
template <>
struct Codec<Gradient> {
  static void write(const Gradient& g, Json& out, WriteContext& ctx);
  static void read(Gradient& g, const Json& in, ReadContext& ctx);
  static void copy(const Gradient& s, Gradient& d, CloneContext& ctx);
  static std::string typeName() { return "Gradient"; }
};

// References: assets by path, scene objects by scene-local id (or instance id).
Object* ReadObjectRef(const Json& in, const TypeInfo& want, ReadContext& ctx);
void WriteObjectRef(const Object* o, Json& out, WriteContext& ctx);

template <class T>
struct Codec<Ref<T>> {
  static void write(const Ref<T>& v, Json& out, WriteContext& ctx) { WriteObjectRef(v.get(), out, ctx); }
  static void read(Ref<T>& v, const Json& in, ReadContext& ctx) {
    Object* o = ReadObjectRef(in, T::StaticType(), ctx);
    v = o ? dynamic_cast<T*>(o) : nullptr;
  }
  static void copy(const Ref<T>& s, Ref<T>& d, CloneContext& ctx) {
    T* from = s.get();
    Object* o = ctx.map(from);
    if (o == from)
      d = from;  // not copied: already a T, no cast
    else
      d = dynamic_cast<T*>(o);
  }
  static std::string typeName() { return "reference to " + T::StaticType().name(); }
};

template <class T>
struct Codec<std::vector<T>> {
  static void write(const std::vector<T>& v, Json& out, WriteContext& ctx) {
    out = Json::array();
    for (const auto& e : v) {  // const: std::vector<bool> yields temporaries
      Json j;
      Codec<T>::write(e, j, ctx);
      out.push_back(std::move(j));
    }
  }
  static void read(std::vector<T>& v, const Json& in, ReadContext& ctx) {
    if (!in.is_array()) ctx.fail("expected an array");
    v.clear();
    v.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      PathScope p(ctx, "[" + std::to_string(i) + "]");
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        Codec<bool>::read(b, in[i], ctx);
        v[i] = b;
      } else {
        Codec<T>::read(v[i], in[i], ctx);
      }
    }
  }
  static void copy(const std::vector<T>& s, std::vector<T>& d, CloneContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      if constexpr (std::is_same_v<T, bool>) {
        d[i] = static_cast<bool>(s[i]);
      } else {
        Codec<T>::copy(s[i], d[i], ctx);
      }
    }
  }
  static std::string typeName() { return "list of " + FieldTypeName<T>(); }
};

template <class T, size_t N>
struct Codec<std::array<T, N>> {
  static void write(const std::array<T, N>& v, Json& out, WriteContext& ctx) {
    out = Json::array();
    for (auto& e : v) {
      Json j;
      Codec<T>::write(e, j, ctx);
      out.push_back(std::move(j));
    }
  }
  static void read(std::array<T, N>& v, const Json& in, ReadContext& ctx) {
    if (!in.is_array() || in.size() != N) ctx.fail("expected an array of " + std::to_string(N));
    for (size_t i = 0; i < N; ++i) {
      PathScope p(ctx, "[" + std::to_string(i) + "]");
      Codec<T>::read(v[i], in[i], ctx);
    }
  }
  static void copy(const std::array<T, N>& s, std::array<T, N>& d, CloneContext& ctx) {
    for (size_t i = 0; i < N; ++i) Codec<T>::copy(s[i], d[i], ctx);
  }
  static std::string typeName() { return FieldTypeName<T>() + "[" + std::to_string(N) + "]"; }
};

// Element `index` of a list or fixed array `v`, read in place; anything else
// is not a list. Errors name the length, so a bad override index says why.
void FailNotAList(const FieldBase& f, ReadContext& ctx);
void FailElementIndex(const FieldBase& f, size_t index, size_t size, ReadContext& ctx);
template <class M>
void ReadListElement(const FieldBase& f, M& v, size_t index, const Json& in, ReadContext& ctx) {
  if constexpr (requires { typename M::value_type; v.size(); v[index]; } && !std::is_same_v<M, std::string>) {
    using E = typename M::value_type;
    if (index >= v.size()) FailElementIndex(f, index, v.size(), ctx);
    if constexpr (std::is_same_v<E, bool>) {
      bool b = false;
      Codec<bool>::read(b, in, ctx);
      v[index] = b;
    } else {
      Codec<E>::read(v[index], in, ctx);
    }
  } else {
    FailNotAList(f, ctx);
  }
}

template <class Owner, class M>
class MemberField final : public FieldBase {
 public:
  MemberField(std::string name, uint32_t flags, M Owner::*member) : FieldBase(std::move(name), flags), m_(member) {}
  void write(const void* owner, Json& out, WriteContext& ctx) const override {
    Codec<M>::write(static_cast<const Owner*>(owner)->*m_, out, ctx);
  }
  void read(void* owner, const Json& in, ReadContext& ctx) const override {
    Codec<M>::read(static_cast<Owner*>(owner)->*m_, in, ctx);
  }
  void copy(const void* src, void* dst, CloneContext& ctx) const override {
    Codec<M>::copy(static_cast<const Owner*>(src)->*m_, static_cast<Owner*>(dst)->*m_, ctx);
  }
  void readElement(void* owner, size_t index, const Json& in, ReadContext& ctx) const override {
    ReadListElement(*this, static_cast<Owner*>(owner)->*m_, index, in, ctx);
  }
  std::string typeName() const override { return FieldTypeName<M>(); }
  std::vector<std::pair<std::string, long long>> enumValues() const override { return FieldEnumValues<M>(); }

 private:
  M Owner::*m_;
};

// Whether every number of `v` (a number, or each component of a vector or
// quaternion) lies in [lo, hi]; NaN never does.
template <class M>
bool WithinRange(const M& v, double lo, double hi) {
  auto in = [&](double x) { return x >= lo && x <= hi; };
  if constexpr (std::is_arithmetic_v<M>)
    return in(static_cast<double>(v));
  else if constexpr (requires { v.w; })
    return in(v.x) && in(v.y) && in(v.z) && in(v.w);
  else if constexpr (requires { v.z; })
    return in(v.x) && in(v.y) && in(v.z);
  else
    return in(v.x) && in(v.y);
}

// A stored field whose value (each of its numbers) must lie in [lo, hi]: a
// file that holds anything else, NaN and infinities included, is refused with
// the field's JSON path. Registered with TypeBuilder::bounded.
template <class Owner, class M>
class BoundedField final : public FieldBase {
 public:
  BoundedField(std::string name, uint32_t flags, M Owner::*member, double lo, double hi)
      : FieldBase(std::move(name), flags), m_(member), lo_(lo), hi_(hi) {}
  void write(const void* owner, Json& out, WriteContext& ctx) const override {
    Codec<M>::write(static_cast<const Owner*>(owner)->*m_, out, ctx);
  }
  void read(void* owner, const Json& in, ReadContext& ctx) const override {
    M v{};
    Codec<M>::read(v, in, ctx);
    if (!WithinRange(v, lo_, hi_)) ctx.fail("must be between " + NumberForError(lo_) + " and " + NumberForError(hi_));
    static_cast<Owner*>(owner)->*m_ = v;
  }
  void copy(const void* src, void* dst, CloneContext&) const override {
    static_cast<Owner*>(dst)->*m_ = static_cast<const Owner*>(src)->*m_;
  }
  std::string typeName() const override {
    return FieldTypeName<M>() + ", " + NumberForError(lo_) + " to " + NumberForError(hi_);
  }

 private:
  M Owner::*m_;
  double lo_, hi_;
};

// A field reached through a getter and setter pair (for engine properties).
template <class Owner, class V>
class PropertyField final : public FieldBase {
 public:
  using Get = V (*)(const Owner&);
  using Set = void (*)(Owner&, const V&);
  PropertyField(std::string name, uint32_t flags, Get g, Set s) : FieldBase(std::move(name), flags), g_(g), s_(s) {}
  void write(const void* owner, Json& out, WriteContext& ctx) const override {
    Codec<V>::write(g_(*static_cast<const Owner*>(owner)), out, ctx);
  }
  void read(void* owner, const Json& in, ReadContext& ctx) const override {
    V v = g_(*static_cast<Owner*>(owner));
    Codec<V>::read(v, in, ctx);
    s_(*static_cast<Owner*>(owner), v);
  }
  void copy(const void* src, void* dst, CloneContext& ctx) const override {
    V v{};
    Codec<V>::copy(g_(*static_cast<const Owner*>(src)), v, ctx);
    s_(*static_cast<Owner*>(dst), v);
  }
  void readElement(void* owner, size_t index, const Json& in, ReadContext& ctx) const override {
    V v = g_(*static_cast<Owner*>(owner));
    ReadListElement(*this, v, index, in, ctx);
    s_(*static_cast<Owner*>(owner), v);
  }
  std::string typeName() const override { return FieldTypeName<V>(); }
  std::vector<std::pair<std::string, long long>> enumValues() const override { return FieldEnumValues<V>(); }

 private:
  Get g_;
  Set s_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& t) : t_(t) {}

  template <class Owner, class M>
  TypeBuilder& field(const char* name, M Owner::*member, uint32_t flags = kDefault) {
    static_assert(std::is_base_of_v<Owner, T>);
    t_.addField(std::make_unique<MemberField<T, M>>(name, flags, static_cast<M T::*>(member)));
    takeHeader();
    return *this;
  }
  // A field whose numbers must lie in [lo, hi] when read from a file (BoundedField).
  template <class Owner, class M>
  TypeBuilder& bounded(const char* name, M Owner::*member, double lo, double hi, uint32_t flags = kDefault) {
    static_assert(std::is_base_of_v<Owner, T>);
    t_.addField(std::make_unique<BoundedField<T, M>>(name, flags, static_cast<M T::*>(member), lo, hi));
    return *this;
  }
  template <class V>
  TypeBuilder& property(const char* name, V (*get)(const T&), void (*set)(T&, const V&), uint32_t flags = kDefault) {
    t_.addField(std::make_unique<PropertyField<T, V>>(name, flags, get, set));
    takeHeader();
    return *this;
  }
  // A section title over the next field: b.header("Path").field("m_Tpath", ...).
  TypeBuilder& header(const char* title) {
    header_ = title;
    return *this;
  }
  // The field just declared: its slider range and its tooltip.
  TypeBuilder& range(double min, double max) {
    if (FieldBase* f = t_.lastField()) f->display().hasRange = true, f->display().min = min, f->display().max = max;
    return *this;
  }
  TypeBuilder& tooltip(const char* text) {
    if (FieldBase* f = t_.lastField()) f->display().tooltip = text;
    return *this;
  }
  TypeBuilder& order(int executionOrder) {
    t_.setOrder(executionOrder);
    return *this;
  }
  // See TypeInfo::designerTime.
  TypeBuilder& designerTime() {
    t_.setDesignerTime(true);
    return *this;
  }
  TypeInfo& info() { return t_; }

  template <class Base>
  static const TypeInfo& Build(const char* name, void (*reflect)(TypeBuilder<T>&)) {
    const TypeInfo* base = nullptr;
    if constexpr (!std::is_void_v<Base>) base = &Base::StaticType();
    auto* t = new TypeInfo(name, base);
    if constexpr (std::is_base_of_v<Object, T>) {
      if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        t->setFactory([]() -> Object* { return new T(); });
      }
      if (base) t->setOrder(base->executionOrder());
      // Types that own hooks (behaviours) say which ones T overrides.
      if constexpr (requires { T::template HooksOverriddenBy<T>(); }) t->setHooks(T::template HooksOverriddenBy<T>());
    } else {
      t->setRecord(true);
    }
    TypeBuilder<T> b(*t);
    reflect(b);
    TypeInfo::Register(t);
    return *t;
  }

 private:
  void takeHeader() {
    if (header_.empty()) return;
    t_.lastField()->display().header = std::move(header_);
    header_.clear();
  }
  TypeInfo& t_;
  std::string header_;
};

}  // namespace eng
