#pragma once
// Archive operations kept as placeholders: they do nothing and nothing calls them.
#include <string>
#include <vector>

class ZipUtil {
 public:
  static void Unzip(const std::string& /*zipFilePath*/, const std::string& /*location*/) {}
  static void Zip(const std::string& /*zipFileName*/, const std::vector<std::string>& /*files*/) {}
  static std::vector<std::string> ZipDirectoryContents(const std::string& /*zipFileName*/,
                                                       const std::string& /*directoryPath*/) {
    return {};
  }
};
