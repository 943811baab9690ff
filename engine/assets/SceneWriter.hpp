#pragma once
// Saving scenes: a scene as a scene file in the saved form (docs/SCENE_FORMAT.md,
// "The saved form"). Meant for a designer-time load (Engine::setDesignerTime):
// what a scene file built, before any play changed it.
#include <string>

namespace eng {

class Scene;
class AssetDatabase;

struct SceneFile {
  // The scene's text. Objects flagged HideFlags::DontSave (and everything
  // below them) are left out, and references to them are written as null.
  // Fields are written only where they differ from the type's default; a
  // placed template is its path plus what differs from it. Objects keep the
  // ids they were loaded with; referenced ones without get fresh ids above the
  // largest. Deterministic: saving a loaded saved file gives the same text.
  // Throws std::runtime_error naming the object when a change cannot be said
  // in a file (an object inside a template's copy renamed, deactivated or
  // given a component: only the copy's root takes additions).
  static std::string Save(const Scene& scene, AssetDatabase& assets);
  // The same, written to the file `path` (a file system path) through a
  // temporary file beside it and a rename: a reader sees the old file or the
  // new one, never half of one. Throws std::runtime_error on failure.
  static void Save(const Scene& scene, AssetDatabase& assets, const std::string& path);
};

}  // namespace eng
