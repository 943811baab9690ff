// Files from level packs and mods are untrusted: each case here once crashed,
// hung or misled; now each is one clear error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/FileRead.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/reflect/ErrorText.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Font.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Has one field for each kind of path a scene can name: another scene file used as a template, a
// texture, a sound and a font. Scenes refer to it by its registered name, "UntrustedAssetRef".
class AssetRef : public Behaviour {
  CG_OBJECT(AssetRef)
 public:
  Ref<SceneObject> object;
  Ref<Texture> texture;
  Ref<AudioClip> sound;
  Ref<Font> font;
};
CG_DEFINE_TYPE(AssetRef, Behaviour, "UntrustedAssetRef") {
  b.field("object", &AssetRef::object);
  b.field("texture", &AssetRef::texture);
  b.field("sound", &AssetRef::sound);
  b.field("font", &AssetRef::font);
}

// Clones its own object when enabled: without a bound this never ends.
class SelfCloner : public Behaviour {
  CG_OBJECT(SelfCloner)
 public:
  // Shared by all copies and kept between tests, so it must be set to 0 before use.
  static inline int enabled = 0;
  void OnEnabled() override {
    ++enabled;
    // Cloning an active object enables the copy inside this call, so the calls nest one in another
    // instead of following each other.
    Engine::Current().Clone(gameObject());
  }
};
CG_DEFINE_TYPE(SelfCloner, Behaviour, "UntrustedSelfCloner") {}

// A temporary assets folder for one engine, deleted with everything in it when the test ends.
struct Assets {
  fs::path dir;
  explicit Assets(Engine& e) {
    std::string tmpl = (fs::temp_directory_path() / "cg_untrusted_XXXXXX").string();
    // mkdtemp overwrites the X's in place with a unique suffix, so it needs a writable buffer and
    // not a literal.
    dir = mkdtemp(tmpl.data());
    e.assets().setRoot(dir.string());
  }
  ~Assets() {
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void write(const std::string& path, const std::string& bytes) const {
    fs::create_directories((dir / path).parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // loader opens it. Binary mode keeps the bytes as given.
    std::ofstream(dir / path, std::ios::binary) << bytes;
  }
};

// Builds a scene with depth objects, each the only child of the one before. For depth 2 the text
// is {"objects": [{"name": "n", "children": [{"name": "n", "children": []}]}]}.
std::string Nested(int depth) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s + "]}";
}

// The reference sits in the second component of the second object, so an error about it must name
// objects[1].components[1]. The path is pasted in without escaping and must hold no quotes or
// backslashes.
std::string OneRef(const std::string& field, const std::string& path) {
  return R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Transform"}, {"type": "UntrustedAssetRef", ")" +
         field + R"(": ")" + path + R"("}]}]})";
}

}  // namespace

TEST(UntrustedScenes, NestingDeeperThanTheLimitIsOneErrorNotACrash) {
  Engine e;
  InstallSceneFileLoader(e);
  Assets a(e);
  // Exactly at the limit, which must still load; one level more must not.
  a.write("ok.json", Nested(kMaxObjectDepth));
  a.write("deep.json", Nested(kMaxObjectDepth + 1));
  a.write("very_deep.json", Nested(40000));  // used to overflow the stack
  ASSERT_TRUE(e.LoadSceneFileNow("ok.json", 0));
  for (const char* f : {"deep.json", "very_deep.json"}) {
    // A fresh capture for each file, so the count and the first line belong to that file alone.
    LogCapture log;
    EXPECT_FALSE(e.LoadSceneFileNow(f, 0));
    // Both files are refused at the first object past the limit, so the message is the same for
    // 1001 levels and for 40000.
    ASSERT_EQ(log.count(LogLevel::Error, "nested more than 1000 levels deep"), 1) << f;
    // The repeated step is written once with its count, not 12 KB of it.
    EXPECT_TRUE(log.contains("objects[0].(children[0] x 1000): objects nested")) << log.lines()[0].text;
    EXPECT_LT(log.lines()[0].text.size(), 300u);
  }
}

TEST(ErrorText, QuotedDataAndJsonPathsAreCutToOneReadableLine) {
  EXPECT_EQ(QuoteForError("sprites/a.png"), "'sprites/a.png'");
  const std::string uri = "data:image/png;base64," + std::string(1 << 20, 'A');
  const std::string quoted = QuoteForError(uri);
  EXPECT_EQ(quoted.rfind("'data:image/png;base64,AAAA", 0), 0u);
  EXPECT_NE(quoted.find("...' (" + std::to_string(uri.size()) + " bytes)"), std::string::npos) << quoted;
  // The 40 bytes leave room for the quotes, the dots and the note of the full size.
  EXPECT_LT(quoted.size(), kMaxQuotedBytes + 40);
  // A cut never splits a character: 'é' is two bytes, straddling the cut.
  const std::string accents = std::string(kMaxQuotedBytes - 1, 'x') + "\xC3\xA9" + std::string(10, 'y');
  // The opening quote takes one byte of the output, so its first kMaxQuotedBytes bytes are that
  // quote and all the x's in front of the split character.
  EXPECT_EQ(QuoteForError(accents).substr(0, kMaxQuotedBytes), "'" + std::string(kMaxQuotedBytes - 1, 'x'));

  struct Case {
    std::vector<std::string> segments;
    const char* path;
  };
  // A field and its index repeat as one step. Three equal steps are written out, while four of
  // children[0] fold into one counted group.
  const Case cases[] = {
      {{}, "$"},
      {{"objects", "[2]", "components", "[0]", "speed"}, "objects[2].components[0].speed"},
      {{"a", "[0]", "a", "[0]", "a", "[0]", "b"}, "a[0].a[0].a[0].b"},  // three: as they are
      {{"objects", "[0]", "children", "[0]", "children", "[0]", "children", "[0]", "children", "[0]", "name"},
       "objects[0].(children[0] x 4).name"},
      {{"m", "[1]", "[1]", "[1]", "[1]"}, "m[1][1][1][1]"},  // indices of one field are one step
  };
  for (const Case& c : cases) EXPECT_EQ(FormatJsonPath(c.segments), c.path);
  // Varied steps do not repeat: the path keeps its two ends.
  std::vector<std::string> varied;
  // The index alternates between 0 and 1, so neighbouring steps differ and the path has to be
  // shortened by cutting its middle.
  for (int i = 0; i < 3000; ++i) varied.insert(varied.end(), {"children", "[" + std::to_string(i % 2) + "]"});
  varied.push_back("speed");
  const std::string cut = FormatJsonPath(varied);
  // The 5 is the length of " ... ", the mark put in place of the middle.
  EXPECT_LE(cut.size(), kMaxJsonPathBytes + 5);
  EXPECT_EQ(cut.rfind("children[0].children[1]", 0), 0u);
  EXPECT_NE(cut.find(" ... "), std::string::npos);
  EXPECT_TRUE(cut.ends_with(".speed")) << cut;
}

TEST(UntrustedScenes, AHugeStringIsNamedButNotCopiedIntoTheError) {
  Engine e;
  InstallSceneFileLoader(e);
  Assets a(e);
  const std::string uri = "data:image/png;base64," + std::string(4 << 20, 'A');
  a.write("uri.json", OneRef("texture", uri));
  LogCapture log;
  EXPECT_FALSE(e.LoadSceneFileNow("uri.json", 0));
  // One failed load gives one line, not a second report from the caller.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_LT(log.lines()[0].text.size(), 600u);
  EXPECT_NE(log.lines()[0].text.find("objects[1].components[1].texture: "), std::string::npos) << log.lines()[0].text;
}

// Parsed, a value costs far more than its text: "[[],[],...]" would grow a
// few megabytes into gigabytes. The count stops the parse on the way.
TEST(UntrustedScenes, ADocumentOfTooManyValuesIsRefusedWhileParsing) {
  // Lists, objects and numbers all count; keys do not.
  const char* atTen = R"([[], {"a": 1, "b": [2, 3]}, "s", null, true])";  // 10 values
  // The ten are the outer list, the empty list, the object, 1, the inner list, 2, 3, "s", null and
  // true.
  std::string why;
  EXPECT_TRUE(ParseJsonText(atTen, &why, 10)) << why;
  EXPECT_FALSE(ParseJsonText(atTen, &why, 9));
  EXPECT_EQ(why, "the document holds more than 9 values, the most one file may hold (parsed, it would take gigabytes)");
  // The list itself is the first value, so the number 9 is the tenth and breaks the limit before
  // the parser gets to the x.
  EXPECT_FALSE(ParseJsonText("[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, x", &why, 9)) << "refused before the bad byte is reached";
  EXPECT_NE(why.find("more than 9 values"), std::string::npos) << why;
}

TEST(UntrustedScenes, TemplateCyclesAreRefusedWithTheChain) {
  Engine e;
  InstallSceneFileLoader(e);
  Assets a(e);
  // A template whose single component refers to another file, so loading one file leads on to the
  // next.
  auto tmpl = [](const std::string& uses) {
    return R"({"objects": [{"name": "T", "components": [{"type": "UntrustedAssetRef", "object": ")" + uses + R"("}]}]})";
  };
  a.write("self.json", tmpl("self.json"));
  a.write("a.json", tmpl("b.json"));
  a.write("b.json", tmpl("a.json"));
  a.write("scene_self.json", OneRef("object", "self.json"));
  a.write("scene_ab.json", OneRef("object", "a.json"));
  struct Case {
    const char* scene;
    const char* chain;
  };
  // The chain starts at the file the scene names and ends where a file comes up again, so the
  // reader sees the whole loop.
  for (const Case& c : {Case{"scene_self.json", "'self.json' -> 'self.json'"},
                        Case{"scene_ab.json", "'a.json' -> 'b.json' -> 'a.json'"}}) {
    LogCapture log;
    EXPECT_FALSE(e.LoadSceneFileNow(c.scene, 0));
    EXPECT_EQ(log.count(LogLevel::Error, std::string("use each other in a cycle: ") + c.chain), 1) << c.scene;
    // The error is placed at the field of the scene that led into the cycle, not inside one of the
    // templates.
    EXPECT_TRUE(log.contains("objects[1].components[1].object: ")) << c.scene;
  }
  // A chain without a cycle still loads.
  a.write("leaf.json", R"({"objects": [{"name": "Leaf"}]})");
  a.write("mid.json", tmpl("leaf.json"));
  a.write("scene_ok.json", OneRef("object", "mid.json"));
  EXPECT_TRUE(e.LoadSceneFileNow("scene_ok.json", 0));
}

TEST(UntrustedScenes, ObjectsThatCloneThemselvesWhenCreatedStop) {
  Engine e;
  InstallSceneFileLoader(e);
  LogCapture log;
  SelfCloner::enabled = 0;
  SceneObject* o = e.CreateObject("Cloner");
  // The component is added while the object is inactive, so the cloning starts at SetActive(true)
  // and not inside AddComponent.
  o->SetActive(false);
  o->AddComponent<SelfCloner>();
  o->SetActive(true);
  // The original's own step plus one for each nested clone allowed; the clone past the limit is
  // refused and enables nothing.
  EXPECT_LE(SelfCloner::enabled, Engine::kMaxCloneDepth + 1);
  EXPECT_GE(log.count(LogLevel::Error, "nest more than 32 deep"), 1);
  // Clones work again once the runaway one has returned.
  SceneObject* plain = e.CreateObject("Plain");
  EXPECT_NE(e.Clone(*plain), nullptr);
}

TEST(UntrustedScenes, AssetPathsStayInsideTheAssetsFolder) {
  Engine e;
  InstallSceneFileLoader(e);
  Assets a(e);
  // Lies beside the assets folder and takes its unique name, so separate runs do not share it. The
  // file exists, so a refusal cannot be put down to a missing file.
  fs::path outside = a.dir.parent_path() / (a.dir.filename().string() + "_outside.png");
  std::ofstream(outside) << "x";
  fs::create_symlink(outside, a.dir / "link.png");
  // The folder has to exist for "sub/../../" to lead to a real file on disk.
  fs::create_directories(a.dir / "sub");
  struct Case {
    const char* field;
    std::string path;
    const char* error;
  };
  const Case cases[] = {
      {"texture", "/etc/passwd", "is absolute"},
      {"sound", "/etc/passwd", "is absolute"},
      {"font", "/etc/passwd", "is absolute"},
      {"object", "/etc/passwd", "is absolute"},
      {"texture", "../" + outside.filename().string(), "leaves the assets folder"},
      {"texture", "sub/../../" + outside.filename().string(), "leaves the assets folder"},
      {"texture", "link.png", "leaves the assets folder"},  // a symlink pointing out
  };
  for (const Case& c : cases) {
    a.write("s.json", OneRef(c.field, c.path));
    LogCapture log;
    EXPECT_FALSE(e.LoadSceneFileNow("s.json", 0)) << c.path;
    EXPECT_EQ(log.count(LogLevel::Error, std::string("objects[1].components[1].") + c.field + ": asset path"), 1)
        << c.path << " " << (log.lines().empty() ? "" : log.lines()[0].text);
    EXPECT_TRUE(log.contains(c.error)) << c.path;
  }
  // The destructor of Assets clears its own folder only, so this file must be removed here.
  fs::remove(outside);
}

TEST(UntrustedScenes, AFifoOrDeviceInPlaceOfAFileIsRefusedWithoutWaiting) {
  Engine e;
  InstallSceneFileLoader(e);
  Assets a(e);
  // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so a
  // plain open would hang the test.
  ASSERT_EQ(::mkfifo((a.dir / "pipe.png").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((a.dir / "pipe.wav").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((a.dir / "pipe.json").c_str(), 0600), 0);
  fs::create_directories(a.dir / "folder.png");
  fs::create_symlink("/dev/zero", a.dir / "zero.json");
  LogCapture log;
  EXPECT_EQ(e.assets().Load<Texture>("pipe.png"), nullptr);
  EXPECT_EQ(e.assets().Load<AudioClip>("pipe.wav"), nullptr);
  EXPECT_FALSE(e.LoadSceneFileNow("pipe.json", 0));
  // One each for the texture, the sound and the scene: all three loaders refuse with the same
  // words.
  EXPECT_EQ(log.count(LogLevel::Error, "it is a FIFO, not a regular file"), 3);
  EXPECT_EQ(e.assets().Load<Texture>("folder.png"), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "it is a folder, not a regular file"), 1);
  // This is the system's own text for reading a folder; its absence shows that the type was
  // checked before a read was tried.
  EXPECT_FALSE(log.contains("Is a directory"));
  FileReadFailure why;
  // The device never runs out of data, so the refusal has to name its type and not depend on
  // reaching an end or the 1 MiB limit.
  EXPECT_FALSE(ReadRegularFile("/dev/zero", 1 << 20, &why));
  EXPECT_NE(why.text.find("a character device"), std::string::npos) << why.text;
}

TEST(UntrustedScenes, JsonWithANulByteIsRefused) {
  std::string why;
  EXPECT_TRUE(ParseJsonText(R"({"a": 1})", &why));
  // The part before the NUL is a complete document, so a parser that stopped there would accept
  // the file and ignore the rest. It is 15 bytes long, which puts the NUL at byte 15, counted from
  // 0.
  const std::string withNul = std::string(R"({"objects": []})") + '\0' + "junk";
  EXPECT_FALSE(ParseJsonText(withNul, &why));
  EXPECT_EQ(why, "byte 15: a NUL byte, which JSON text never contains");
  Engine e;
  InstallSceneFileLoader(e);
  Assets a(e);
  a.write("nul.json", withNul);
  LogCapture log;
  EXPECT_FALSE(e.LoadSceneFileNow("nul.json", 0));
  EXPECT_EQ(log.count(LogLevel::Error, "NUL byte"), 1);
}

TEST(UntrustedScenes, AssetErrorsNameTheFieldNotTheComponent) {
  Engine e;
  InstallSceneFileLoader(e);
  Assets a(e);
  // The path itself is allowed and just the file is missing, so the error comes from the read and
  // must still carry the field's place.
  a.write("s.json", OneRef("sound", "sounds/missing.wav"));
  LogCapture log;
  EXPECT_FALSE(e.LoadSceneFileNow("s.json", 0));
  EXPECT_EQ(log.count(LogLevel::Error, "'s.json': objects[1].components[1].sound: cannot read"), 1)
      << (log.lines().empty() ? "" : log.lines()[0].text);
}

TEST(UntrustedScenes, ManyRootsKeepTheirOrderThroughRemovals) {
  Engine e;
  InstallSceneFileLoader(e);
  Scene& s = e.activeScene();
  std::vector<SceneObject*> made;
  for (int i = 0; i < 300; ++i) made.push_back(e.CreateObject("r" + std::to_string(i)));
  // Takes every third root away, 100 of the 300, starting with the very first.
  for (int i = 0; i < 300; i += 3) made[static_cast<size_t>(i)]->transform().SetParent(&made[1]->transform(), false);
  std::vector<SceneObject*> want;
  for (int i = 0; i < 300; ++i)
    if (i % 3) want.push_back(made[static_cast<size_t>(i)]);
  ASSERT_EQ(s.roots(), want);
  // Of the roots before it, 1, 2 and 4 remain, since 0 and 3 have moved, which gives index 3.
  EXPECT_EQ(made[5]->transform().GetSiblingIndex(), 3);
  made[5]->transform().SetSiblingIndex(0);
  EXPECT_EQ(s.roots().front(), made[5]);
  // It was third, at index 2 behind 1 and 2; moving 5 to the front pushes it to 3.
  EXPECT_EQ(made[4]->transform().GetSiblingIndex(), 3);
  made[0]->transform().SetParent(nullptr, false);
  // An object that returns to the top level joins at the end and does not get its old first place
  // back.
  EXPECT_EQ(s.roots().back(), made[0]);
}
