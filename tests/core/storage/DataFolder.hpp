#pragma once
// A temporary per-user data folder for one test: the preferences store and
// save files go there, and Preferences is reopened on it (through `fs`).
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/storage/DataPath.hpp"
#include "engine/storage/Preferences.hpp"

namespace core_test {

class DataFolder {
 public:
  explicit DataFolder(eng::FileSystem& fs = eng::RealFileSystem()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cg-data-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    eng::SetUserDataFolderOverride(path_);
    eng::Preferences::Reopen(fs);
  }
  ~DataFolder() {
    eng::Preferences::Discard();
    eng::SetUserDataFolderOverride(std::nullopt);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Every entry below the folder: files with their bytes, folders as "<name>/".
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(path_)) {
      std::string rel = std::filesystem::relative(e.path(), path_).string();
      if (e.is_directory())
        out[rel + "/"] = "";
      else
        out[rel] = Read(e.path().string());
    }
    return out;
  }

  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::string path_;
};

}  // namespace core_test
