// Memory over a long headless run, as the game sets it up: prints the
// resident set size (RSS) at each scene reload, or every N frames.
//   soak --reloads 100 [--frames-per-reload 120] [--size 180x320]
//   soak --frames 1200 [--every 60] [--size 720x1280]
// Reloads are the game's own: the three triggers are tapped in play order
// (1, 6 and 11 s after each load) and the scene reloads itself 15 s later.
//   soak --reloads N --direct   loads the scene again every 120 frames instead
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "app/runner/GameRunner.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/host/GameHost.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/render/ImageDecode.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

namespace {

long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The game's log lines would drown the figures; they are counted, not kept.
long logLines = 0;

void Print(const char* what, long n, eng::Engine& e) {
  const struct mallinfo2 mi = mallinfo2();
  std::printf("%s %4ld  rss %7.1f MB  heap in use %7.1f MB  decoded images %6.1f MB  objects %zu  assets %zu  log lines %ld\n",
              what, n, RssKb() / 1024.0, static_cast<double>(mi.uordblks + mi.hblkhd) / (1 << 20),
              static_cast<double>(eng::ImageBytesInUse()) / (1 << 20), e.activeScene().objects().size(),
              e.assets().loadedObjects().size(), logLines);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  long reloads = 0, frames = 0, perReload = 120, every = 60;
  int w = 180, h = 320;
  bool direct = false;
  for (int i = 1; i < argc; i += 2) {
    std::string k = argv[i], v = i + 1 < argc ? argv[i + 1] : "";
    if (k == "--direct") {
      direct = true;
      --i;
    } else if (k == "--reloads") reloads = std::atol(v.c_str());
    else if (k == "--frames") frames = std::atol(v.c_str());
    else if (k == "--frames-per-reload") perReload = std::atol(v.c_str());
    else if (k == "--every") every = std::max(1L, std::atol(v.c_str()));
    else if (k == "--size") std::sscanf(v.c_str(), "%dx%d", &w, &h);
    else {
      std::cerr << "soak: unknown option " << k << "\n";
      return 2;
    }
  }
  if (reloads <= 0 && frames <= 0) reloads = 100;
  eng::LogCapture quiet;  // silences the console
  eng::EngineConfig boot;
  if (!eng::GameHost::LoadProject(boot)) return 1;
  std::string why;
  auto out = eng::HeadlessContext::Create(w, h, &why);
  if (!out) {
    std::cerr << "soak: " << why << "\n";
    return 3;
  }
  int rc = 0;
  {
    boot.output = out.get();
    boot.sound = eng::EngineConfig::Sound::Silent;
    boot.loadFirstScene = [](eng::Engine& e) { return e.LoadSceneNow(e.buildList().size() > 1 ? 1 : 0); };
    eng::GameHost host(std::move(boot));
    eng::Engine& engine = host.engine();
    if (!host.Start()) return 1;
    const int scene = engine.activeScene().buildIndex();
    const float dt = 1.0f / 60;
    if (frames > 0) {
      for (long f = 1; f <= frames; ++f) {
        engine.Tick(dt);
        if (f % every == 0) Print("frame", f, engine);
      }
    } else if (!direct) {
      const float gameDt = 1.0f / 30;
      long loads = 1;
      bool loaded = false;
      double since = 0;
      int taps = 0;
      long retries = 0;
      engine.sceneLoadedCallbacks().push_back([&](eng::Scene& s) {
        if (s.buildIndex() == scene) loaded = true;
      });
      auto& in = engine.System<eng::InputSystem>();
      while (loads <= reloads) {
        if (taps < 3 && since >= 1.0 + 5.0 * taps) {
          auto p = colorgame::ScreenPointOf(engine, "Trigger" + std::to_string(taps));
          if (p) in.QueuePointerTap(p->x, p->y);
          ++taps;
        }
        engine.Tick(gameDt);
        since += gameDt;
        logLines += static_cast<long>(quiet.lines().size());
        quiet.clear();
        if (loaded) {
          loaded = false;
          since = 0;
          taps = 0;
          Print("reload", loads++, engine);
        } else if (since > 40) {
          // A tap that found no trigger (its hint not shown yet): play the
          // three taps again rather than wait for ever.
          std::printf("(no reload 40 s after the taps; tapping again)\n");
          since = 0;
          taps = 0;
          if (++retries > 3 * reloads) {
            std::cerr << "soak: the scene does not reload\n";
            rc = 1;
            break;
          }
        }
      }
    } else {
      for (long r = 1; r <= reloads; ++r) {
        for (long f = 0; f < perReload; ++f) engine.Tick(dt);
        if (!engine.LoadSceneNow(scene)) {
          rc = 1;
          break;
        }
        engine.Tick(dt);  // the first frame of the new scene, drawn
        logLines += static_cast<long>(quiet.lines().size());
        quiet.clear();
        Print("reload", r, engine);
      }
    }
  }
  return rc;
}
