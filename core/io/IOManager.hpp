#pragma once
// Save files: an object's stored fields as JSON text, wrapped as the one
// string of a binary object stream, in "<persistent data path>/Scriptables/<name>".
//
// Every call returns its outcome and logs failures. A save replaces the file
// atomically, so a failed save leaves the previous file as it was; a failed
// load leaves the object as it was. Names that could reach outside the save
// folder are refused before anything is touched.
#include <string>
#include <string_view>

#include "core/Singleton.hpp"
#include "engine/storage/FileSystem.hpp"
#include "engine/storage/Result.hpp"

class IOManager : public SorvelLibrary::Core::MonoSingleton<IOManager> {
  CG_OBJECT(IOManager)
 public:
  // Logged (warning) when Load or Delete finds no such save.
  static constexpr const char* kMissingSave = "Le nom de sauvegarde n'existe pas";
  // Longer save names are refused (the usual file-name limit).
  static constexpr std::size_t kMaxNameBytes = 255;

  eng::Status Save(const std::string& saveName, const eng::Object& scriptable);
  // A missing file logs kMissingSave and fails with ENOENT.
  eng::Status Load(const std::string& saveName, eng::Object& scriptable);
  // A missing file logs kMissingSave, fails with ENOENT and creates no folder.
  eng::Status Delete(const std::string& saveName);

  // "<persistent data path>/Scriptables".
  static eng::Result<std::string> SaveFolder();
  // Empty when the name is a plain file name; otherwise why it is refused.
  static std::string WhyNameIsRefused(std::string_view saveName);

  // Tests route the file operations through a fault-injecting file system.
  void UseFileSystem(eng::FileSystem& fs) { fs_ = &fs; }

 private:
  bool IsSaveDirectory(const std::string& folder);
  eng::Status CheckDirectory(const std::string& folder);
  // The save file's path, or the logged reason why there is none.
  eng::Result<std::string> SavePath(std::string_view operation, const std::string& saveName);

  eng::FileSystem* fs_ = &eng::RealFileSystem();
  bool swept_ = false;  // stale temporaries of killed writers removed once
};
