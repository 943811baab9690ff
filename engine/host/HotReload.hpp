#pragma once
// Hot reload: the assets folder watched, and what changed in it applied when
// the game's frame loop asks (once a frame, on the main thread).
//   - a material, a texture (and the sprites made of it): the same asset
//     objects get the new content, no scene load;
//   - the active scene's file, or an object template: the active scene is
//     loaded again (with `keepView`, the main camera keeps its pose and lens);
//   - a file that fails: its error is logged and kept in `failures()`, and
//     the last good version goes on running.
#include <map>
#include <set>
#include <string>

#include "engine/assets/FileWatcher.hpp"

namespace eng {

class Engine;

class HotReload {
 public:
  HotReload(Engine& engine, bool keepView, FileWatcher::Method method = FileWatcher::Method::Best);

  // Applies the changes since the last call; true when any file changed
  // that the game uses (failures() may have changed).
  bool Poll();
  // The files whose last reload failed (an asset, or the active scene's file
  // for a failed scene load), each with its logged error; emptied by good reloads.
  const std::map<std::string, std::string>& failures() const { return failures_; }
  const FileWatcher& watcher() const { return watcher_; }
  // Loads the active scene's file again now (between frames), as a change to it would.
  void ReloadScene(const std::string& cause);
  // The next change seen of `path` (assets-relative) is the game's own write
  // (the inspector's save): the running game already has it, so it is skipped.
  void Ignore(const std::string& path) { ignored_.insert(path); }

 private:
  Engine& e_;
  bool keepView_;
  FileWatcher watcher_;
  std::map<std::string, std::string> failures_;
  std::set<std::string> ignored_;
};

}  // namespace eng
