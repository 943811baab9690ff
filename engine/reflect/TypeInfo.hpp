#pragma once
// The one field registry. Every engine type, component and storable record
// declares its stored fields once; scene loading, cloning, settings assets and
// the JSON serializer all walk these lists.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Object;
class TypeInfo;
struct ReadContext;
struct WriteContext;
struct CloneContext;
using Json = nlohmann::json;

enum FieldFlags : uint32_t {
  kStored = 1,  // written to scene files, clones and save files
  kShown = 2,   // shown to the designer
  kDefault = kStored | kShown,
  kHidden = kStored,  // stored but not shown
  // The serialize-this-field mark: a field the type's author marked for storing
  // (typically a private designer field). Public fields are stored without it,
  // and copiers that honour only the mark (CopyComponent) skip them.
  kMarked = 4,
  kSerializeField = kDefault | kMarked,
  // Shown but not edited by hand (the inspector greys it out).
  kReadOnly = 8,
};

// What a designer sees of a field beside its value: a section title above it,
// a range for a slider, a tooltip. Empty means none.
struct FieldDisplay {
  std::string header;
  std::string tooltip;
  bool hasRange = false;
  double min = 0, max = 0;
};

// A field of a reflected type; `owner` points at the reflected object.
class FieldBase {
 public:
  FieldBase(std::string name, uint32_t flags) : name_(std::move(name)), flags_(flags) {}
  virtual ~FieldBase() = default;
  const std::string& name() const { return name_; }
  bool stored() const { return flags_ & kStored; }
  bool shown() const { return flags_ & kShown; }
  bool marked() const { return flags_ & kMarked; }
  bool readOnly() const { return flags_ & kReadOnly; }
  const FieldDisplay& display() const { return display_; }
  FieldDisplay& display() { return display_; }
  virtual void write(const void* owner, Json& out, WriteContext& ctx) const = 0;
  virtual void read(void* owner, const Json& in, ReadContext& ctx) const = 0;
  virtual void copy(const void* src, void* dst, CloneContext& ctx) const = 0;
  // Reads element `index` of a list or fixed-array field, leaving the others
  // (a scene file's override of `field[i]`); fails at ctx's path when the
  // field holds no list or the index is past its end.
  virtual void readElement(void* owner, size_t index, const Json& in, ReadContext& ctx) const;
  // What the field holds, for people: "float", "Vector3", "list of Material", "enum LightType".
  virtual std::string typeName() const = 0;
  // A named enumeration field's values (name, number), in declaration order; empty otherwise.
  virtual std::vector<std::pair<std::string, long long>> enumValues() const { return {}; }

 private:
  std::string name_;
  uint32_t flags_;
  FieldDisplay display_;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, const TypeInfo* base) : name_(std::move(name)), base_(base) {}
  const std::string& name() const { return name_; }
  const TypeInfo* base() const { return base_; }
  bool isA(const TypeInfo& other) const;
  // Fields of this type only; use forEachField for the whole chain, base first.
  const std::vector<std::unique_ptr<FieldBase>>& ownFields() const { return fields_; }
  template <class F>
  void forEachField(F&& f) const {
    if (base_) base_->forEachField(f);
    for (auto& fld : fields_) f(*fld);
  }
  const FieldBase* findField(std::string_view name) const;
  int executionOrder() const { return order_; }
  // Bits of the hooks the type overrides; their meaning belongs to the type
  // that declares the hooks (see Behaviour).
  uint32_t hooks() const { return hooks_; }
  // Runs its creation and enable steps in a designer-time load (a scene
  // loaded to be looked at or saved, not played): drawing, layout and editor
  // helpers. Inherited: a type derived from a marked one is marked.
  bool designerTime() const { return designerTime_ || (base_ && base_->designerTime()); }
  bool instantiable() const { return static_cast<bool>(factory_); }
  // Creates a default-constructed instance (components, assets); null for abstract types.
  Object* create() const { return factory_ ? factory_() : nullptr; }
  // Plain records: construct / destroy raw storage.
  bool isRecord() const { return isRecord_; }

  static const TypeInfo* Find(std::string_view name);
  static const std::vector<const TypeInfo*>& All();

  // Builder interface, used by TypeBuilder<T>.
  void addField(std::unique_ptr<FieldBase> f) { fields_.push_back(std::move(f)); }
  FieldBase* lastField() { return fields_.empty() ? nullptr : fields_.back().get(); }
  void setOrder(int o) { order_ = o; }
  void setHooks(uint32_t h) { hooks_ = h; }
  void setDesignerTime(bool d) { designerTime_ = d; }
  void setFactory(std::function<Object*()> f) { factory_ = std::move(f); }
  void setRecord(bool r) { isRecord_ = r; }
  static void Register(TypeInfo* t);

 private:
  std::string name_;
  const TypeInfo* base_;
  std::vector<std::unique_ptr<FieldBase>> fields_;
  int order_ = 0;
  uint32_t hooks_ = 0;
  bool designerTime_ = false;
  std::function<Object*()> factory_;
  bool isRecord_ = false;
};

template <class T>
class TypeBuilder;

}  // namespace eng

// In a class body: declares the type's registry entry. Public section follows.
#define CG_OBJECT(Class)                                         \
 public:                                                         \
  static const ::eng::TypeInfo& StaticType();                    \
  static void Reflect(::eng::TypeBuilder<Class>& b);             \
  const ::eng::TypeInfo& type() const override { return StaticType(); } \
  template <class>                                               \
  friend class ::eng::TypeBuilder;                               \
                                                                 \
 private:

// In a storable record (plain struct) body.
#define CG_RECORD(Class)                      \
 public:                                      \
  static const ::eng::TypeInfo& StaticType(); \
  static void Reflect(::eng::TypeBuilder<Class>& b); \
  template <class>                            \
  friend class ::eng::TypeBuilder;

// In a .cpp that includes "engine/reflect/Reflect.hpp":
//   CG_DEFINE_TYPE(MyBehaviour, eng::Behaviour, "MyBehaviour") { b.field("speed", &MyBehaviour::speed); }
// `Base` is the reflected base whose fields come first (`void` for none).
#define CG_CONCAT_INNER(a, b) a##b
#define CG_CONCAT(a, b) CG_CONCAT_INNER(a, b)
#define CG_DEFINE_TYPE(Class, Base, NameText)                                                  \
  const ::eng::TypeInfo& Class::StaticType() {                                                 \
    static const ::eng::TypeInfo& t = ::eng::TypeBuilder<Class>::template Build<Base>(NameText, &Class::Reflect); \
    return t;                                                                                  \
  }                                                                                            \
  [[maybe_unused]] static const ::eng::TypeInfo& CG_CONCAT(cg_registered_, __LINE__) = Class::StaticType(); \
  void Class::Reflect([[maybe_unused]] ::eng::TypeBuilder<Class>& b)
