#include "engine/render/TexturePreload.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

namespace eng {

int PreloadSceneTextures(Engine& e, const SceneAssetRefs& refs, int threads) {
  AssetDatabase& db = e.assets();
  std::set<std::string> loaded;
  for (Object* o : db.loadedObjects())
    if (auto* t = dynamic_cast<Texture*>(o)) loaded.insert(t->assetPath());
  std::vector<std::string> paths;
  std::vector<std::string> full;
  for (const std::string& p : refs.textures) {
    if (loaded.count(p)) continue;
    try {
      std::string f = db.resolve(p);  // paths outside the assets folder are left to the load to refuse
      if (!db.exists(p)) continue;
      full.push_back(std::move(f));
      paths.push_back(p);
    } catch (const std::exception&) {
    }
  }
  if (paths.empty()) return 0;
  std::vector<std::unique_ptr<Texture>> out(paths.size());
  std::vector<TextureFileNote> notes(paths.size());  // logged here: the log is the main thread's
  std::atomic<size_t> next{0};
  // Ids in path order, whichever worker decodes first: draw order ties break on them.
  const uint64_t firstId = Object::ReserveIds(paths.size());
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < paths.size();) {
      try {
        Object::UseIdForNextObject(firstId + k);
        out[k] = Texture::LoadFromFile(full[k], &notes[k]);
      } catch (const std::exception&) {
      }
      Object::UseIdForNextObject(0);  // a failed load made none
    }
  };
  unsigned n = threads > 0 ? static_cast<unsigned>(threads) : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  n = std::min<unsigned>(n, static_cast<unsigned>(paths.size()));
  std::vector<std::thread> pool;
  // A thread that cannot start (no threads in the browser build, a process
  // limit) leaves its share to the others: the calling thread always works.
  for (unsigned t = 1; t < n; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (auto& t : pool) t.join();
  int added = 0;
  for (size_t k = 0; k < paths.size(); ++k) {
    if (!notes[k].text.empty()) (notes[k].damaged ? Log::Error : Log::Warning)(notes[k].text);
    if (!out[k]) continue;
    std::string stem = paths[k].substr(paths[k].find_last_of('/') + 1);
    out[k]->setName(stem.substr(0, stem.rfind('.')));
    db.Add(std::move(out[k]), paths[k]);
    ++added;
  }
  return added;
}

}  // namespace eng
