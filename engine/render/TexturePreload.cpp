#include "engine/render/TexturePreload.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

namespace eng {

namespace {

// String values of a JSON text that end in ".png" (no JSON parse needed).
std::vector<std::string> PngPaths(const std::string& text) {
  std::set<std::string> found;
  size_t i = 0;
  while ((i = text.find(".png\"", i)) != std::string::npos) {
    size_t end = i + 4;
    size_t start = text.rfind('"', i);
    if (start != std::string::npos && text.find('\\', start) > end) found.insert(text.substr(start + 1, end - start - 1));
    i = end;
  }
  return {found.begin(), found.end()};
}

}  // namespace

int PreloadSceneTextures(Engine& e, const std::string& scenePath, int threads) {
  AssetDatabase& db = e.assets();
  std::string text;
  try {
    text = db.readText(scenePath);
  } catch (const std::exception&) {
    return 0;  // the scene load itself reports the missing file
  }
  std::set<std::string> loaded;
  for (Object* o : db.loadedObjects())
    if (auto* t = dynamic_cast<Texture*>(o)) loaded.insert(t->assetPath());
  std::vector<std::string> paths;
  std::vector<std::string> full;
  for (std::string& p : PngPaths(text)) {
    if (loaded.count(p)) continue;
    try {
      std::string f = db.resolve(p);  // paths outside the assets folder are left to the load to refuse
      if (!db.exists(p)) continue;
      full.push_back(std::move(f));
      paths.push_back(std::move(p));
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
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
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

void InstallTexturePreload(Engine& e) {
  Engine::SceneFileLoader load = e.sceneFileLoader();
  if (!load) load = &LoadSceneFile;
  e.setSceneFileLoader([load](Engine& eng, const std::string& path, Scene& into) {
    PreloadSceneTextures(eng, path);
    return load(eng, path, into);
  });
}

}  // namespace eng
