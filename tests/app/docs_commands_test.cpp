// Every colorgame command shown in README.md and docs/COLORGAME.md runs as
// written from the repository's root after a build: in a fresh folder that
// holds only what a clone has (examples/) and the built binary at its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stb/stb_image.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Commands (continuation lines joined) inside the fenced blocks of a Markdown file.
std::vector<std::string> Commands(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  bool fenced = false;
  std::string pending;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    if (!fenced) continue;
    if (!pending.empty()) {
      pending += " " + line;
    } else if (line.rfind("build/default/app/colorgame", 0) == 0) {
      pending = line;
    } else {
      continue;
    }
    if (!pending.empty() && pending.back() == '\\') {
      pending.pop_back();
      continue;
    }
    // A trailing "# comment" is for the reader.
    if (auto c = pending.find("  #"); c != std::string::npos) pending.resize(c);
    out.push_back(pending);
    pending.clear();
  }
  return out;
}

TEST(Docs, EveryColorgameCommandRunsAsWritten) {
  const fs::path src = CG_SOURCE_DIR;
  const fs::path root = fs::temp_directory_path() / ("cg_docs_test_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "build/default/app");
  fs::create_symlink(src / "examples", root / "examples");
  fs::create_symlink(CG_COLORGAME_BIN, root / "build/default/app/colorgame");
  int ran = 0;
  for (const char* doc : {"README.md", "docs/COLORGAME.md"}) {
    std::vector<std::string> cmds = Commands(src / doc);
    EXPECT_FALSE(cmds.empty()) << doc;
    for (const std::string& cmd : cmds) {
      SCOPED_TRACE(std::string(doc) + ": " + cmd);
      std::string shell = "cd '" + root.string() + "' && " + cmd + " > out.txt 2>&1";
      int status = std::system(shell.c_str());
      std::ifstream o(root / "out.txt");
      std::stringstream text;
      text << o.rdbuf();
      EXPECT_EQ(status, 0) << text.str();
      EXPECT_EQ(text.str().find("ERROR"), std::string::npos) << text.str();
      ++ran;
    }
  }
  EXPECT_GE(ran, 3);
  fs::remove_all(root);
}

// Runs the built colorgame in a virtual display; false (and a skip reason) without one.
bool InWindow(const fs::path& dir, const std::string& args, int* status, std::string* out) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
    *out = "no xvfb-run";
    return false;
  }
  // The X11 and D-Bus client libraries keep allocations until exit; leaks of
  // our own code are checked by the in-process runs.
  // xvfb-run -a picks the first free display, and two tests starting at once
  // can pick the same one: each starts its search at a number of its own.
  // The game's own exit code is written to a file: xvfb-run's status also
  // reports trouble cleaning up its own temporary folder on a busy machine.
  const std::string display = std::to_string(100 + ::getpid() % 20000);
  fs::remove(dir / "status.txt");
  std::string cmd = "cd '" + dir.string() +
                    "' && ASAN_OPTIONS=detect_leaks=0 timeout 120 xvfb-run -a -n " + display +
                    " -s '-screen 0 1400x900x24' sh -c \"'" + CG_COLORGAME_BIN + "' " + args +
                    " > out.txt 2>&1; echo \\$? > status.txt\" > xvfb.txt 2>&1";
  const int ran = std::system(cmd.c_str());
  (void)ran;  // the game's code is in status.txt
  auto read = [&](const char* name) {
    std::ifstream f(dir / name);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
  };
  const std::string code = read("status.txt");
  *status = code.empty() ? -1 : std::atoi(code.c_str());
  *out = read("out.txt") + read("xvfb.txt");
  return out->find("cannot open a window") == std::string::npos;
}

std::vector<unsigned char> Rgba(const fs::path& png, int* w, int* h) {
  int n = 0;
  unsigned char* d = stbi_load(png.string().c_str(), w, h, &n, 4);
  std::vector<unsigned char> px;
  if (d) px.assign(d, d + static_cast<size_t>(*w) * *h * 4), stbi_image_free(d);
  return px;
}

// A broken colouring scene: the window shows the loader's error on a dark
// panel instead of the frozen start-up picture, and the run ends with code 1.
TEST(Window, AFailedHandOverShowsTheErrorOnScreen) {
  const fs::path dir = fs::temp_directory_path() / ("cg_window_err_" + std::to_string(::getpid()));
  fs::create_directories(dir / "assets/scenes");
  const fs::path src = fs::path(CG_SOURCE_DIR) / "assets";
  for (auto& entry : fs::directory_iterator(src))
    if (entry.path().filename() != "scenes")  // copies: links would lead out of the assets folder
      fs::copy(entry.path(), dir / "assets" / entry.path().filename(), fs::copy_options::recursive);
  fs::copy_file(src / "scenes/startup.scene.json", dir / "assets/scenes/startup.scene.json");
  std::ofstream(dir / "assets/scenes/coloring.scene.json") << "{\"objects\": [{\"id\": \"one\"}]}\n";
  int status = 0;
  std::string out;
  if (!InWindow(dir, "--size 360x640 --seconds 1 --assets assets --screenshot 0.6:err.png", &status, &out))
    GTEST_SKIP() << out;
  EXPECT_EQ(status, 1) << out;
  int w = 0, h = 0;
  auto px = Rgba(dir / "err.png", &w, &h);
  ASSERT_EQ(w, 360) << out;
  size_t dark = 0, light = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    int m = std::max({px[i], px[i + 1], px[i + 2]});
    dark += m < 60;
    light += m > 200;
  }
  EXPECT_GT(dark, px.size() / 4 * 8 / 10) << "the dark error panel covers the view";
  EXPECT_GT(light, 200u) << "with the error's text on it";
  fs::remove_all(dir);
}

// A scene whose model cannot be read still plays (the model's entry empty),
// with the error on a dark strip across the top of the window.
TEST(Window, ABrokenModelIsAnErrorBannerOverTheScene) {
  const fs::path dir = fs::temp_directory_path() / ("cg_window_model_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy(fs::path(CG_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
  // Dark pixels in the top 24 rows of a screenshot of the playground.
  auto topDark = [&](const char* shot, int* status, std::string* out) -> long {
    if (!InWindow(dir, std::string("--size 360x640 --seconds 1 --assets assets --scene playground --screenshot 0.6:") + shot,
                  status, out))
      return -1;
    int w = 0, h = 0;
    auto px = Rgba(dir / shot, &w, &h);
    long dark = 0;
    for (size_t i = 0; i < std::min(px.size(), size_t(w) * 24 * 4); i += 4) dark += std::max({px[i], px[i + 1], px[i + 2]}) < 60;
    return dark;
  };
  int status = 0;
  std::string out;
  const long plain = topDark("plain.png", &status, &out);
  if (plain < 0) GTEST_SKIP() << out;
  std::ofstream(dir / "assets/models/cart.gltf") << R"({"asset": {"version": "2.0"}, "extensionsRequired": ["EXT_mystery"]})";
  const long broken = topDark("broken.png", &status, &out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("'models/cart.gltf': the model requires extension 'EXT_mystery'"), std::string::npos) << out;
  EXPECT_GT(broken, 360 * 24 * 7 / 10) << "the banner's strip; without it " << plain;
  EXPECT_LT(plain, 360 * 24 * 5 / 10);
  fs::remove_all(dir);
}

// A landscape window shows the colouring game at 9:16 in its middle (the
// screenshot is the game's view: the window's height and 9/16 of it wide),
// and a 3D scene in the whole window.
TEST(Window, ALandscapeWindowBarsTheColouringGameAndFillsWithA3DScene) {
  struct Case {
    const char* args;
    int w, h;
  };
  for (const Case& c : {Case{"", 405, 720}, Case{"--scene playground ", 1280, 720}}) {
    SCOPED_TRACE(c.args);
    const fs::path dir = fs::temp_directory_path() / ("cg_window_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int status = 0;
    std::string out;
    if (!InWindow(dir, std::string(c.args) + "--size 1280x720 --seconds 1.5 --screenshot 1:land.png", &status, &out))
      GTEST_SKIP() << out;
    ASSERT_EQ(status, 0) << out;
    int w = 0, h = 0;
    Rgba(dir / "land.png", &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    fs::remove_all(dir);
  }
}

}  // namespace
