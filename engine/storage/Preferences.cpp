#include "engine/storage/Preferences.hpp"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/storage/DataPath.hpp"

namespace eng {
namespace {

struct PrefsState {
  std::unique_ptr<PrefsStore> store;
  // False when there is no per-user data folder: values live for this run only.
  bool persistent = false;
  std::string whyNotPersistent;
  bool exitHookInstalled = false;
  bool lossReported = false;
};

// Never destroyed, so that the exit-time save cannot outlive it.
PrefsState& State() {
  static auto* s = new PrefsState;
  return *s;
}

void SaveIfChanged() {
  auto& s = State();
  if (s.store && s.persistent && s.store->HasUnsavedChanges() && !s.store->SaveFailedSinceLastChange())
    (void)s.store->Save();
  // Without a data folder the changes die with the run: a failed save too, said once.
  if (s.store && !s.persistent && s.store->HasUnsavedChanges() && !s.lossReported) {
    s.lossReported = true;
    Log::Error("Preferences: the changed preferences are lost: " + s.whyNotPersistent);
    RunReport::Note(RunReport::Fault::SaveFailed);
  }
}

// Saves when the engine it belongs to is destroyed: the engine's systems go
// after its scenes, so writes made by behaviours while unloading are kept.
class PrefsSaveAtShutdown final : public EngineSystem {
 public:
  ~PrefsSaveAtShutdown() override { SaveIfChanged(); }
};

void Open(FileSystem& fs) {
  auto& s = State();
  auto folder = PersistentDataPath();
  s.lossReported = false;
  if (folder) {
    s.store = std::make_unique<PrefsStore>(folder.value() + "/" + std::string(kPrefsFileName), fs);
    s.persistent = true;
    (void)s.store->Load();  // a damaged file is logged and set aside by the store
  } else {
    s.store = std::make_unique<PrefsStore>(std::string(kPrefsFileName), fs);
    s.persistent = false;
    s.whyNotPersistent = folder.error().text;
    Log::Error("Preferences: " + s.whyNotPersistent + "; preferences will not be kept after this run");
  }
  if (!s.exitHookInstalled) {
    s.exitHookInstalled = true;
    // The log's state must be constructed before the hook is registered so
    // that it is still alive when the hook runs.
    Log::RemoveSink(0);
    std::atexit(&SaveIfChanged);
  }
}

PrefsStore& Written() {
  if (Engine* e = Engine::CurrentOrNull()) e->System<PrefsSaveAtShutdown>();
  return Preferences::Store();
}

}  // namespace

Result<std::string> PersistentDataPath() { return UserDataFolder(kAppDataFolderName); }

PrefsStore& Preferences::Store() {
  auto& s = State();
  if (!s.store) Open(RealFileSystem());
  return *s.store;
}

void Preferences::Reopen(FileSystem& fs) {
  State().store.reset();
  Open(fs);
}

void Preferences::Discard() { State().store.reset(); }

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t def) { return Store().GetInt(key, def); }
float Preferences::GetFloat(std::string_view key, float def) { return Store().GetFloat(key, def); }
bool Preferences::HasKey(std::string_view key) { return Store().HasKey(key); }
void Preferences::SetInt(std::string_view key, std::int32_t value) { Written().SetInt(key, value); }
void Preferences::SetFloat(std::string_view key, float value) { Written().SetFloat(key, value); }
void Preferences::DeleteKey(std::string_view key) { Written().DeleteKey(key); }
void Preferences::DeleteAll() { Written().DeleteAll(); }

Status Preferences::Save() {
  PrefsStore& store = Store();
  auto& s = State();
  if (!s.persistent) {
    Error e{ENOENT, "cannot save preferences: " + s.whyNotPersistent};
    Log::Error("Preferences: " + e.text);
    RunReport::Note(RunReport::Fault::SaveFailed);
    return e;
  }
  return store.Save();
}

}  // namespace eng
