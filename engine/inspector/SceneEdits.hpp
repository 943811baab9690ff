#pragma once
// The inspector's edits: applied live and to the scene's loaded document at
// the address the loader read them from, so a save writes the file as loaded
// plus the edits, never what the simulation did since.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SceneFile.hpp"

namespace eng {
class Component;
class AssetDatabase;
class Engine;
class Scene;
class SceneObject;
}  // namespace eng

namespace eng::inspector {

// The saved file's text of a scene document (`file`, under the assets folder):
// built without hooks into a scene of its own and written by SceneFile::Save,
// so the engine's writer alone defines the file's form.
std::string FormatSceneForSave(const Json& doc, AssetDatabase& assets, const std::string& file);

// The kept document of `s`; null when it was not loaded from a file (or documents were not kept).
std::shared_ptr<SceneDocument> DocumentOf(Scene& s);

// Where an edit goes in the document: `key` of the JSON object at `entry`.
struct DocAddress {
  std::string entry, key;
  std::string why;  // not empty: the edit has no place in the file
  explicit operator bool() const { return why.empty(); }
};
// A field: its component's entry; a transform's values in its object's entry
// (position, rotation, scale); inside a template instance, an override key
// "Child/Path/Component#k.field" of the nearest instance entry.
DocAddress AddressOf(const SceneDocument& d, const Component& c, const FieldBase& f);
// An object's own key ("name", "active") in its entry.
DocAddress AddressOf(const SceneDocument& d, const SceneObject& o, const std::string& key);

struct EditResult {
  bool live = false;   // the running object took it
  bool saved = false;  // the document took it
  std::string why;     // what failed, or why the file cannot hold it
};
// `value` as the file holds it (references: an id, {"id", "path"} or an asset path).
EditResult ApplyField(Engine& e, Component& c, const FieldBase& f, const Json& value);
EditResult Rename(SceneObject& o, const std::string& name);
EditResult SetActive(SceneObject& o, bool active);
// A reference to `target` as the document writes it: an asset's path, a
// scene-local id (one is given to an entry that had none), or an instance's
// id and the name path below it; null when the file cannot name it.
Json ReferenceValue(Engine& e, Scene& s, const Object* target);

// A copy of `o` beside it, named "X (1)" (the first number free among its
// siblings), live and, when `o` has an entry of its own, as a copy of that
// entry at the end of the same list: the copy's objects get new ids, and the
// references inside it that named objects of the original name the copy's.
struct DuplicateResult : EditResult {
  SceneObject* copy = nullptr;
};
DuplicateResult Duplicate(Engine& e, SceneObject& o);
// Destroys `o` (at the end of the frame) and removes its entry; references in
// the document to what the entry held become null, one line each in `warnings`.
EditResult Delete(Engine& e, SceneObject& o, std::vector<std::string>* warnings = nullptr);

// Whether `s` has edits not yet saved.
bool Unsaved(Scene& s);
// Writes the document with its edits over the scene's file (a temporary file
// renamed over it, so a reader never sees half of it); false and why on failure.
bool Save(Engine& e, Scene& s, std::string* why);

// The name path from `ancestor` down to `o` ("Body/Wheel FL#1"), "" for itself.
std::string NamePath(const SceneObject& ancestor, const SceneObject& o);

}  // namespace eng::inspector
