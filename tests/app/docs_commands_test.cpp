// Every colorgame command shown in README.md and docs/*.md runs as written
// from the repository's root after a build: in a fresh folder that holds only
// what a clone has (examples/, assets/, docs/), the built binary at its place
// and on PATH (for the lines that start with a bare `colorgame`). Window
// commands run under Xvfb for a few frames; one test per fenced block. Every
// script the documents name answers --help or is listed with the reason it is
// not run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stb/stb_image.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct DocCommand {
  std::string text;
  int line;
};

// One fenced block's colorgame commands, run in order in a folder of their
// own (a block's later command may read what an earlier one wrote).
struct DocBlock {
  std::string doc;
  int line = 0;
  std::vector<DocCommand> commands;
};

void PrintTo(const DocBlock& b, std::ostream* os) { *os << b.doc << ":" << b.line; }

// The documents with commands: README.md and docs/*.md.
std::vector<fs::path> Documents() {
  const fs::path src = CG_SOURCE_DIR;
  std::vector<fs::path> docs{"README.md"};
  for (const auto& e : fs::directory_iterator(src / "docs"))
    if (e.path().extension() == ".md") docs.push_back(fs::relative(e.path(), src));
  std::sort(docs.begin(), docs.end());
  return docs;
}

// The fenced blocks of a Markdown file with colorgame commands (continuation lines joined).
std::vector<DocBlock> Blocks(const fs::path& doc) {
  std::ifstream in(fs::path(CG_SOURCE_DIR) / doc);
  std::vector<DocBlock> out;
  bool fenced = false;
  std::string pending;
  int n = 0, start = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      if (fenced) out.push_back({doc.string(), n, {}});
      continue;
    }
    if (!fenced) continue;
    if (!pending.empty()) {
      pending += " " + line;
    } else if (line.rfind("build/default/app/colorgame ", 0) == 0 || line.rfind("colorgame ", 0) == 0) {
      pending = line, start = n;
    } else {
      continue;
    }
    // A trailing "# comment" is for the reader.
    if (auto c = pending.find("  #"); c != std::string::npos) pending.resize(c);
    while (!pending.empty() && pending.back() == ' ') pending.pop_back();
    if (!pending.empty() && pending.back() == '\\') {
      pending.pop_back();
      continue;
    }
    out.back().commands.push_back({std::regex_replace(pending, std::regex(" +"), " "), start});
    pending.clear();
  }
  std::erase_if(out, [](const DocBlock& b) { return b.commands.empty(); });
  return out;
}

std::vector<DocBlock> AllBlocks() {
  std::vector<DocBlock> all;
  for (const fs::path& doc : Documents())
    for (DocBlock& b : Blocks(doc)) all.push_back(std::move(b));
  return all;
}

std::vector<std::string> Words(const std::string& cmd) {
  std::istringstream in(cmd);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The files a command writes; each must be under out/, which .gitignore covers.
std::vector<std::string> Outputs(const std::vector<std::string>& w) {
  std::vector<std::string> files;
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    const std::string& opt = w[i];
    const std::string& v = w[i + 1];
    if (opt == "--log" || opt == "--record" || (opt == "--save-scene" && v != "-")) files.push_back(v);
    if (opt == "--screenshot" || opt == "--screenshot-every") files.push_back(v.substr(v.find(':') + 1));
  }
  return files;
}

bool IsWindowRun(const std::vector<std::string>& w) {
  for (const char* opt : {"--headless", "--help", "--save-scene", "--list-components"})
    if (std::find(w.begin(), w.end(), opt) != w.end()) return false;
  return true;
}

std::string Read(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

bool HaveXvfb() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

TEST(Docs, TheDocumentsShowCommandsAndTheirOutputsGoUnderOut) {
  ASSERT_NE(Read(fs::path(CG_SOURCE_DIR) / ".gitignore").find("/out/"), std::string::npos);
  size_t commands = 0;
  for (const DocBlock& b : AllBlocks())
    for (const DocCommand& c : b.commands) {
      ++commands;
      for (const std::string& f : Outputs(Words(c.text)))
        EXPECT_EQ(f.rfind("out/", 0), 0u) << b.doc << ":" << c.line << ": " << f
                                          << ": outputs of doc commands go under out/ (git ignores it)";
    }
  EXPECT_GE(commands, 20u) << "the documents' commands were not found";
}

// Each block is a test of its own, so that CTest runs them side by side.
class DocCommands : public ::testing::TestWithParam<DocBlock> {};

TEST_P(DocCommands, RunAsWritten) {
  const DocBlock& block = GetParam();
  const fs::path src = CG_SOURCE_DIR;
  const fs::path root =
      fs::temp_directory_path() / ("cg_docs_test_" + std::to_string(::getpid()) + "_" + std::to_string(block.line));
  fs::remove_all(root);
  fs::create_directories(root / "build/default/app");
  fs::create_directories(root / "bin");
  for (const char* dir : {"examples", "assets", "docs"}) fs::create_symlink(src / dir, root / dir);
  fs::create_symlink(CG_COLORGAME_BIN, root / "build/default/app/colorgame");
  fs::create_symlink(CG_COLORGAME_BIN, root / "bin/colorgame");
  const bool xvfb = HaveXvfb();
  int windows = 0;
  for (const DocCommand& c : block.commands) {
    SCOPED_TRACE(block.doc + ":" + std::to_string(c.line) + ": " + c.text);
    std::string cmd = c.text;
    if (IsWindowRun(Words(c.text))) {
      ++windows;
      if (!xvfb) continue;
      // A few frames in a virtual display; the game's own code goes to a file
      // (xvfb-run's status also reports its own clean-up). In the sanitizer
      // build a window's X and D-Bus libraries keep memory to the end, some of
      // it from unloaded modules no suppression can name: no leak check there.
      const std::string display = std::to_string(100 + (::getpid() + c.line) % 20000);
      cmd = "rm -f status.txt; ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 120 xvfb-run -a -n " + display + " -s '-screen 0 1400x900x24' sh -c '" + cmd +
            " --frames 5 > window.txt 2>&1; echo $? > status.txt' > xvfb.txt 2>&1; cat window.txt; "
            "exit $(cat status.txt 2>/dev/null || echo 99)";
    }
    const std::string shell = "cd '" + root.string() + "' && export PATH='" + (root / "bin").string() +
                              ":'\"$PATH\" && (" + cmd + ") > out.txt 2>&1";
    const int status = std::system(shell.c_str());
    const std::string text = Read(root / "out.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
  }
  fs::remove_all(root);
  if (!xvfb && windows > 0) GTEST_SKIP() << windows << " window commands not run: no xvfb-run on this machine";
}

INSTANTIATE_TEST_SUITE_P(Docs, DocCommands, ::testing::ValuesIn(AllBlocks()),
                         [](const ::testing::TestParamInfo<DocBlock>& info) {
                           std::string name = fs::path(info.param.doc).stem().string() + "_line" +
                                              std::to_string(info.param.line);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// How a script the documents name is checked: run with these arguments (its
// help or a dry run, exit 0), or not run, for the reason given.
struct ScriptCheck {
  const char* args;
  const char* notRunBecause;
};
const std::map<std::string, ScriptCheck> kScripts = {
    {"scripts/web", {"--help", nullptr}},
    {"scripts/new-game", {"--help", nullptr}},
    {"scripts/test-package", {"--help", nullptr}},
    {"scripts/phone-shots", {"--help", nullptr}},
    {"scripts/play", {nullptr, "builds the game and opens a window until it is closed"}},
    {"scripts/setup", {nullptr, "installs system packages (root)"}},
    {"scripts/test", {nullptr, "builds everything and runs every test, this one included"}},
    {"scripts/golden", {nullptr, "renders every scene (its --check is the golden test's own job)"}},
    {"scripts/setup-web", {nullptr, "installs packages and builds the browser build's dependencies"}},
    {"scripts/test-web", {nullptr, "needs the browser build's toolchain"}},
    {"scripts/bench-web", {nullptr, "builds the web preset and times benchmarks (for people, never a test)"}},
    {"scripts/check-layers", {"", nullptr}},  // a check that writes nothing
    {"scripts/make-scene", {"--check", nullptr}},
    {"scripts/fuzz", {nullptr, "builds the fuzz preset and fuzzes for a minute a target"}},
    {"scripts/soak", {nullptr, "long runs that watch memory"}},
    {"scripts/node-wasm", {nullptr, "runs a program of the web build under Node"}},
};

TEST(Docs, EveryScriptTheDocumentsNameAnswersHelpOrIsListed) {
  const fs::path src = CG_SOURCE_DIR;
  std::set<std::string> named;
  const std::regex script(R"(scripts/[A-Za-z0-9_.-]*[A-Za-z0-9_](?![-*A-Za-z0-9_.]))");
  for (const fs::path& doc : Documents()) {
    const std::string text = Read(src / doc);
    for (std::sregex_iterator m(text.begin(), text.end(), script), end; m != end; ++m) named.insert(m->str());
  }
  ASSERT_FALSE(named.empty());
  for (const std::string& name : named) {
    SCOPED_TRACE(name);
    if (name.ends_with(".py") || !fs::exists(src / name) || fs::is_directory(src / name)) {
      // Helpers the documents describe (run by other scripts): present is enough.
      EXPECT_TRUE(fs::exists(src / name)) << "named in the documents but missing";
      continue;
    }
    auto it = kScripts.find(name);
    ASSERT_NE(it, kScripts.end()) << "named in the documents: give it --help or list why it is not run";
    const bool python = Read(src / name).rfind("#!/usr/bin/env python3", 0) == 0;
    const std::string syntax = (python ? "python3 -m py_compile '" : "bash -n '") + (src / name).string() + "'";
    EXPECT_EQ(std::system((syntax + " > /dev/null 2>&1").c_str()), 0) << "syntax";
    if (!it->second.args) continue;
    const std::string out = (fs::temp_directory_path() / ("cg_script_" + std::to_string(::getpid()))).string();
    const std::string cmd = "cd '" + src.string() + "' && " + name + " " + it->second.args + " > '" + out + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << Read(out);
    if (std::string(it->second.args) == "--help") {
      EXPECT_NE(Read(out).find(name), std::string::npos) << "its help names it: " << Read(out);
    }
    fs::remove(out);
  }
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
