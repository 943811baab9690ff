/*
 * Keeps the process-wide table of reflected types and answers questions about a type by walking
 * its base chain. Register fills the table as types are built, and Find and All read it.
 */
#include "engine/reflect/TypeInfo.hpp"

#include <unordered_map>

namespace eng {

namespace {
struct Registry {
  std::unordered_map<std::string, const TypeInfo*> byName;
  std::vector<const TypeInfo*> all;
};
// Built on first use, because types register from static initializers whose order across source
// files is not fixed.
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

const FieldBase* TypeInfo::findField(std::string_view name) const {
  // The most derived type is searched first, so its field hides a base field of the same name.
  for (const TypeInfo* t = this; t; t = t->base_)
    for (auto& f : t->fields_)
      if (f->name() == name) return f.get();
  return nullptr;
}

void TypeInfo::Register(TypeInfo* t) {
  auto& r = Reg();
  r.byName[t->name()] = t;
  // Also reachable by the bare class name, so scene files may omit namespaces.
  auto p = t->name().rfind("::");
  // Unlike the full name above, emplace keeps an existing entry, so the first type to claim a
  // short name holds it.
  if (p != std::string::npos) r.byName.emplace(t->name().substr(p + 2), t);
  auto q = t->name().rfind('.');
  if (q != std::string::npos) r.byName.emplace(t->name().substr(q + 1), t);
  r.all.push_back(t);
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
  auto& r = Reg();
  auto it = r.byName.find(std::string(name));
  return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<const TypeInfo*>& TypeInfo::All() { return Reg().all; }

}  // namespace eng
