/*
 * Turns an object into JSON, wraps the text in a binary stream and replaces the save file with it;
 * loading runs the same steps backwards into an object the caller already owns. Save, Load and
 * Delete start at SavePath, which refuses bad names before the file system is used. Their errors
 * go through Failed or Missing, which log them and build the error the caller gets. The file
 * system pointer and the sweep flag are the state kept between calls.
 */
#include "core/io/IOManager.hpp"

#include <cerrno>
#include <cstdio>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/storage/AtomicFile.hpp"
#include "engine/storage/JsonSerializer.hpp"
#include "engine/storage/Nrbf.hpp"
#include "engine/storage/Preferences.hpp"

CG_DEFINE_TYPE(IOManager, eng::Behaviour, "IOManager") { b.order(-30); }

namespace {

// The largest string the reader takes, plus the records around it.
constexpr std::size_t kMaxSaveFileBytes = eng::kNrbfDefaultMaxString + 64;

// The name as it can be shown in a log line (control bytes as \xNN).
std::string Printable(std::string_view name) {
  std::string out;
  // Bytes are read as unsigned because a signed char would make UTF-8 bytes from 0x80 up negative,
  // and they would then pass the test below 0x20 and be escaped. A newline comes out as \x0A,
  // which keeps the entry on one line.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

eng::Error Failed(std::string_view operation, std::string_view saveName, const eng::Error& cause) {
  eng::Error e{cause.code, "IOManager: cannot " + std::string(operation) + " '" + Printable(saveName) +
                               "': " + cause.text};
  eng::Log::Error(e.text);
  if (operation == "save") eng::RunReport::Note(eng::RunReport::Fault::SaveFailed);
  return e;
}

eng::Error Missing(std::string_view saveName) {
  eng::Log::Warning(IOManager::kMissingSave);
  return eng::Error{ENOENT, std::string(IOManager::kMissingSave) + ": '" + Printable(saveName) + "'"};
}

}  // namespace

eng::Result<std::string> IOManager::SaveFolder() {
  auto base = eng::PersistentDataPath();
  if (!base) return base.error();
  return base.value() + "/Scriptables";
}

std::string IOManager::WhyNameIsRefused(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.find('\0') != std::string_view::npos) return "the name contains a NUL byte";
  if (name == "." || name == "..") return "the name is not a file name";
  // The limit counts bytes, not characters: 128 two-byte UTF-8 letters make 256 bytes and are
  // refused.
  if (name.size() > kMaxNameBytes) return "the name is longer than " + std::to_string(kMaxNameBytes) + " bytes";
  // Refusing every separator also refuses absolute paths and any use of "..".
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return "the name contains a path separator";
  return {};
}

eng::Result<std::string> IOManager::SavePath(std::string_view operation, const std::string& saveName) {
  if (std::string why = WhyNameIsRefused(saveName); !why.empty())
    return Failed(operation, saveName, eng::Error{EINVAL, "refused: " + why + "; nothing was touched"});
  auto folder = SaveFolder();
  if (!folder) return Failed(operation, saveName, folder.error());
  return folder.value() + "/" + saveName;
}

bool IOManager::IsSaveDirectory(const std::string& folder) { return fs_->Exists(folder); }

eng::Status IOManager::CheckDirectory(const std::string& folder) {
  if (IsSaveDirectory(folder)) {
    // The sweep runs at most once per manager, on the first save or load that finds the folder
    // already there. Its result is dropped, so leftovers that cannot be removed do not stop the
    // save or load.
    if (!swept_) {
      swept_ = true;
      (void)eng::RemoveStaleTemporaries(*fs_, folder);
    }
    return {};
  }
  return fs_->MakeFolders(folder);
}

eng::Status IOManager::Save(const std::string& saveName, const eng::Object& scriptable) {
  auto path = SavePath("save", saveName);
  // SavePath has already logged this error; passing it through Failed would log it twice.
  if (!path) return path.error();
  // Everything that can fail on the content fails before the disk is touched.
  auto json = eng::JsonSerializer::ToJson(scriptable);
  if (!json) return Failed("save", saveName, json.error());
  auto stream = eng::WriteNrbfString(json.value());
  if (!stream) return Failed("save", saveName, stream.error());
  if (auto s = CheckDirectory(eng::ParentFolder(path.value())); !s) return Failed("save", saveName, s.error());
  if (auto s = eng::WriteFileAtomic(*fs_, path.value(), stream.value()); !s)
    return Failed("save", saveName, s.error());
  return {};
}

eng::Status IOManager::Load(const std::string& saveName, eng::Object& scriptable) {
  auto path = SavePath("load", saveName);
  if (!path) return path.error();
  // When the folder does not exist yet this creates it, and the read below then ends in the
  // missing-save warning.
  if (auto s = CheckDirectory(eng::ParentFolder(path.value())); !s) return Failed("load", saveName, s.error());
  // The missing-save warning is for a file that is not there, nothing else:
  // any other failure is reported with its own cause.
  auto bytes = fs_->ReadFile(path.value(), kMaxSaveFileBytes);
  if (!bytes && bytes.error().code == ENOENT) return Missing(saveName);
  if (!bytes) return Failed("load", saveName, bytes.error());
  auto text = eng::ReadNrbfString(bytes.value());
  // Only the text of the reader's error is kept; the code is set to EINVAL so that unreadable
  // content cannot look like ENOENT, a missing save, to the caller.
  if (!text) return Failed("load", saveName, eng::Error{EINVAL, text.error().text});
  if (auto s = eng::JsonSerializer::FromJsonOverwrite(text.value(), scriptable); !s)
    return Failed("load", saveName, s.error());
  return {};
}

// When the folder sync fails the file has already been removed, so the caller gets an error and a
// second call can report the save as missing.
eng::Status IOManager::Delete(const std::string& saveName) {
  auto path = SavePath("delete", saveName);
  if (!path) return path.error();
  if (auto s = fs_->Remove(path.value()); !s) {
    if (s.error().code == ENOENT) return Missing(saveName);
    return Failed("delete", saveName, s.error());
  }
  // Without this the file may come back after a power loss.
  if (auto s = fs_->SyncFolder(eng::ParentFolder(path.value())); !s) return Failed("delete", saveName, s.error());
  return {};
}
