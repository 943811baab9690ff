/*
 * Draws the inspector overlay and turns the player's input into edits of the running scene.
 * OnInput claims pointer and keys, moves the debug camera, resolves picks and feeds ImGui; OnDraw
 * records timings, has Frame build the windows and renders the result into the renderer's output.
 * The two meet in the covered rectangles: windows note their place while being built, and later
 * input is tested against them to decide whether a press is the overlay's. The hierarchy, the
 * inspector panel and the outline share one selection.
 */
#include "engine/inspector/Inspector.hpp"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/input/Input.hpp"
#include "engine/inspector/FieldWidgets.hpp"
#include "engine/inspector/SceneEdits.hpp"
#include "engine/pointer/PointerRouter.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng::inspector {

// A ring: the slot at next_ is overwritten, so once kFrames samples are held the oldest goes, and
// count_ stays at kFrames.
void FrameHistory::Add(const FrameSample& s) {
  frames_[next_] = s;
  next_ = (next_ + 1) % kFrames;
  count_ = std::min(count_ + 1, kFrames);
}

namespace {
// ImGui's keys, fed from the engine's key names.
constexpr std::pair<ImGuiKey, const char*> kKeys[] = {
    {ImGuiKey_Backspace, "backspace"}, {ImGuiKey_Delete, "delete"}, {ImGuiKey_Enter, "return"},
    {ImGuiKey_LeftArrow, "left"},      {ImGuiKey_RightArrow, "right"}, {ImGuiKey_Tab, "tab"},
    {ImGuiKey_Home, "home"},           {ImGuiKey_End, "end"},          {ImGuiKey_Escape, "escape"},
};
}  // namespace

InspectorSystem::InspectorSystem() {
  KeepSceneDocuments(true);
  // The context that was current is put back at the end, so making this one does not take ImGui
  // away from another user. With none before, this one stays current.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ctx_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the game
  // Each ImGui key is mapped to its row in kKeys. OnInput fills KeysDown by the same rows, so both
  // loops must walk the same table.
  for (int i = 0; i < static_cast<int>(std::size(kKeys)); ++i) io.KeyMap[kKeys[i].first] = i;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 4;
  ImGui::SetCurrentContext(previous ? previous : ctx_);
}

InspectorSystem::~InspectorSystem() {
  ImGui::SetCurrentContext(ctx_);
  // The GL backend exists only if something was drawn. It keeps its data with the current context,
  // so it is shut down before that context is destroyed.
  if (glReady_) ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(ctx_);
}

Rect InspectorSystem::CornerButton() {
  const Rect safe = Screen::safeArea();
  // At 400 dpi the button is 140 pixels wide; at 100 dpi 35 would be too small and 48 is used. An
  // unknown dpi gives 64.
  const float size = std::max(48.0f, Screen::dpi() > 0 ? Screen::dpi() * 0.35f : 64.0f);  // a fingertip
  // The origin is bottom-left, so adding the height puts the button in the top right corner of the
  // safe area, 8 pixels in from its edges.
  return Rect(safe.x + safe.width - size - 8, safe.y + safe.height - size - 8, size, size);
}

// Edges count as inside. The rectangles are those of the last Frame, in the same bottom-left
// pixels as the pointer.
bool InspectorSystem::Covers(Vector2 p) const {
  for (const Rect& r : covered_)
    if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height) return true;
  return false;
}

// GetFrameCount reads the current context, so this one is switched in for the call and the former
// one put back.
int InspectorSystem::imguiFrames() const {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx_);
  const int n = ImGui::GetFrameCount();
  ImGui::SetCurrentContext(previous);
  return n;
}

bool InspectorSystem::CornerShown() const {
#ifdef __EMSCRIPTEN__
  return corner_ && Screen::isMobilePlatform();  // the page on a phone has no F1
#else
  return false;
#endif
}

void InspectorSystem::OnInput(Engine& e) {
  auto* in = e.FindSystem<InputSystem>();
  if (!in) return;
  // The claim is asked at the press, so it sees where the inspector drew last frame.
  if (!claiming_)
    in->setPointerClaim([this](Vector2 at, int button) {
      // While picking, the left button is claimed over the whole view, so the click that selects
      // an object does not also press something in the game.
      if (button == 0) return (open_ && picking_) || Covers(at);
      return debug_.on() || Covers(at);  // the other buttons and the wheel: the debug view's, or the overlay's
    });
  // The claim is installed once; its lambda reads the open, picking and debug state afresh at each
  // press.
  claiming_ = true;
  const auto& raw = in->raw();
  auto pressedKey = [&](const char* k) { return std::find(raw.keysDown.begin(), raw.keysDown.end(), k) != raw.keysDown.end(); };
  // The function keys are read before the closed check below, so they work while the overlay is
  // hidden.
  if (pressedKey("f1")) open_ = !open_;
  if (pressedKey("f2")) {
    SetDebugCamera(e, !debug_.on());
    Note(debug_.on() ? "Debug camera on (F2 to leave)" : "Debug camera off: the game's view");
  }
  // This too comes before the closed check: the debug view can be flown with the windows closed.
  MoveDebugCamera(e, *in);
  if (raw.claimed && raw.pressed && open_ && picking_ && !Covers(raw.position)) {
    PointerTarget t = PointerRouter::InspectAt(e, raw.position);
    // A click on nothing gives a null object, which clears the selection.
    selected_ = t.object;
    reveal_ = true;
    status_ = t.object ? "Picked '" + t.object->name() + "'" : "Nothing drawn there";
  }
  // Flying takes WASD / QE from the game (from the next frame's key downs on).
  const bool flying = debug_.on() && viewButton_[0] && raw.buttons[0].held;
  if (!open_ && !CornerShown()) {
    // Called with false as well, so that a claim from an earlier frame ends when flying stops or
    // the overlay closes.
    in->claimKeys(flying);
    return;  // nothing of ImGui's runs while closed
  }
  ImGui::SetCurrentContext(ctx_);
  ImGuiIO& io = ImGui::GetIO();
  // ImGui counts y from the top, the engine from the bottom: on a 720-pixel-high screen 700
  // becomes 20.
  io.MousePos = ImVec2(raw.position.x, static_cast<float>(Screen::height()) - raw.position.y);
  // A press counts as down even if the button is no longer held, so a tap that begins and ends
  // within one frame still reaches ImGui as a click.
  io.MouseDown[0] = raw.claimed && (raw.held || raw.pressed);
  // Entries 0 and 1 are the right and middle buttons, which ImGui numbers 1 and 2. A gesture that
  // belongs to the debug view is kept from the windows.
  for (int b = 0; b < 2; ++b)
    io.MouseDown[b + 1] = !viewButton_[b] && raw.buttonClaimed[b] && (raw.buttons[b].held || raw.buttons[b].pressed);
  // The wheel over a window scrolls it (the debug view takes it elsewhere).
  if (raw.scrollClaimed && Covers(raw.position)) io.MouseWheel += raw.scroll.y, io.MouseWheelH += raw.scroll.x;
  for (int i = 0; i < static_cast<int>(std::size(kKeys)); ++i)
    io.KeysDown[i] = std::find(raw.keysDown.begin(), raw.keysDown.end(), kKeys[i].second) != raw.keysDown.end();
  // ImGui sets WantTextInput when it builds a frame, so this is the last frame's answer. Keys
  // named by a single character are typed as that character; space has a longer name and needs its
  // own case.
  if (io.WantTextInput)
    for (const std::string& k : raw.keysDown) {
      if (k.size() == 1) io.AddInputCharacter(static_cast<unsigned char>(k[0]));
      if (k == "space") io.AddInputCharacter(' ');
    }
  // With a text box in use the keys are kept from the game, so typing a name does not also steer
  // it.
  in->claimKeys(flying || (open_ && io.WantTextInput));
}

// Turns the raw input into one DebugHands step. Who owns a button is settled at its press and kept
// until the next press, so a drag begun on the view goes on when it crosses a window, and one
// begun on a window does not start to turn the view.
void InspectorSystem::MoveDebugCamera(Engine& e, InputSystem& in) {
  const auto& raw = in.raw();
  // A gesture is the view's when it starts off the overlay's windows.
  for (int b = 0; b < 2; ++b)
    if (raw.buttons[b].pressed) viewButton_[b] = debug_.on() && !Covers(raw.position);
  DebugHands h;
  h.pointer = raw.position;
  // A gesture's first frame moves nothing: the mouse may have come from anywhere.
  h.drag = raw.buttons[0].pressed || raw.buttons[1].pressed ? Vector2{} : raw.position - lastPointer_;
  // Kept up to date while the debug view is off too, so its first frame does not see a jump from
  // an old position.
  lastPointer_ = raw.position;
  if (!debug_.on()) return;
  h.look = viewButton_[0] && raw.buttons[0].held;
  h.pan = viewButton_[1] && raw.buttons[1].held;
  if (!h.look && !h.pan) h.drag = {};
  h.wheel = raw.scrollClaimed && !Covers(raw.position) ? raw.scroll.y : 0;
  auto axis = [&](const char* minus, const char* plus) {
    const auto held = [&](const char* k) { return std::find(raw.keysHeld.begin(), raw.keysHeld.end(), k) != raw.keysHeld.end(); };
    // Opposite keys held together cancel to 0.
    return (held(plus) ? 1.0f : 0.0f) - (held(minus) ? 1.0f : 0.0f);
  };
  h.move = {axis("a", "d"), axis("q", "e"), axis("s", "w")};
  // Unscaled time lets the camera fly at its normal speed when the game's time is slowed or
  // stopped.
  h.dt = e.time().unscaledDeltaTime;
  debug_.Update(h);
}

// The sample is taken whether or not the overlay is open, so the profiler already has a history
// when it is first shown. It is added before Frame, which then plots this frame as well.
void InspectorSystem::OnDraw(Engine& e) {
  FrameSample s;
  s.phases = e.framePhases();
  auto* rs = e.FindSystem<RenderSystem>();
  if (rs) s.render = rs->stats();
  s.frameMs = e.time().unscaledDeltaTime * 1000.0;
  s.presentMs = presentMs_;
  history_.Add(s);
  Frame(e);
  // Closed: no GL work at all, so the game's pixels stay its own.
  if (!framed_ || !rs || !rs->output()) return;
  ImGui::SetCurrentContext(ctx_);
  // With no vertices there is nothing to show, and the backend is not set up for it.
  if (!ImGui::GetDrawData() || ImGui::GetDrawData()->TotalVtxCount == 0) return;
  // Set up at the first draw with something to show, so an overlay that is never opened creates no
  // GL objects. The destructor reads the same flag.
  if (!glReady_) {
#ifdef __EMSCRIPTEN__
    ImGui_ImplOpenGL3_Init("#version 300 es");
#else
    ImGui_ImplOpenGL3_Init("#version 330");
#endif
    glReady_ = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, rs->output()->framebuffer());
  // The backend's NewFrame creates its shaders and font texture if they are missing, so it has to
  // come before the render call.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Builds the windows without GL calls, so it works with no render output too. framed_ tells OnDraw
// whether the draw data belongs to this frame; without that, old windows would be drawn after
// closing.
void InspectorSystem::Frame(Engine& e) {
  const bool corner = CornerShown();
  framed_ = open_ || corner;
  if (!framed_) {
    // Windows that are no longer drawn must not go on claiming presses.
    covered_.clear();
    return;
  }
  ImGui::SetCurrentContext(ctx_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height())));
  // ImGui needs a time step above zero, which a first or paused frame may not give.
  io.DeltaTime = std::max(1e-4f, e.time().unscaledDeltaTime);
  // ImGui needs a built font atlas at NewFrame, and at the first frame the GL backend is not yet
  // there to build it. The pixels stay the atlas's own, so nothing is freed here.
  if (!io.Fonts->IsBuilt()) {
    unsigned char* px;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);  // the backend uploads it
  }
  ImGui::NewFrame();
  // The list is rebuilt from here on: each window must be noted again in the frame that draws it.
  covered_.clear();
  const float screenH = io.DisplaySize.y;
  if (corner) {
    const Rect b = CornerButton();
    // ImGui places a window by its top left corner, so the button's upper edge, b.y + b.height, is
    // taken from the screen height.
    ImGui::SetNextWindowPos(ImVec2(b.x, screenH - b.y - b.height));
    ImGui::SetNextWindowSize(ImVec2(b.width, b.height));
    ImGui::Begin("##inspector-corner", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground);
    // A click acts within this frame, since open_ is tested again below.
    if (ImGui::Button(open_ ? "x" : "i", ImVec2(b.width - 16, b.height - 16))) open_ = !open_;
    NoteWindow();
    ImGui::End();
  }
  if (open_) {
    DrawMenu(e);
    // The menu bar is noted by hand as a strip along the top, in bottom-left coordinates.
    covered_.emplace_back(0, screenH - ImGui::GetFrameHeight(), io.DisplaySize.x, ImGui::GetFrameHeight());
    // Below 800 pixels of width the columns shrink to 45 percent, so left and right do not start
    // out overlapping: 600 pixels give 270 each.
    const float w = std::min(360.0f, io.DisplaySize.x * 0.45f);
    const float top = ImGui::GetFrameHeight() + 8;  // below the menu bar
    // FirstUseEver sets only the starting layout, so windows stay where the player drags them.
    // With no ini file that lasts for one run.
    ImGui::SetNextWindowPos(ImVec2(8, top), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(w, io.DisplaySize.y * 0.4f), ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, but its rectangle is noted and End called all
    // the same: the title bar still takes presses, and ImGui needs each Begin closed.
    if (ImGui::Begin("Hierarchy")) DrawHierarchy(e);
    NoteWindow();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(8, top + io.DisplaySize.y * 0.4f + 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(w, io.DisplaySize.y * 0.4f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector")) DrawInspector(e);
    NoteWindow();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - w - 8, top), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(w, 230), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Profiler")) DrawProfiler(e);
    NoteWindow();
    ImGui::End();
    if (showLog_) {
      ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - w - 8, top + 238), ImGuiCond_FirstUseEver);
      ImGui::SetNextWindowSize(ImVec2(w, io.DisplaySize.y * 0.35f), ImGuiCond_FirstUseEver);
      if (ImGui::Begin("Log", &showLog_)) DrawLog();
      NoteWindow();
      ImGui::End();
    }
    // The outline goes into an ImGui draw list, so it must come before Render closes the frame.
    DrawOutline(e);
  }
  ImGui::Render();
}

// The current ImGui window's rectangle, for the pointer claim (bottom-left origin).
void InspectorSystem::NoteWindow() {
  const ImVec2 p = ImGui::GetWindowPos(), sz = ImGui::GetWindowSize();
  // Works on the window being built, so it must be called between Begin and End. On a
  // 720-pixel-high screen a window at y 20 and 230 high is noted at 470.
  covered_.emplace_back(p.x, ImGui::GetIO().DisplaySize.y - p.y - sz.y, sz.x, sz.y);
}

// The overlay's menu: the log panel's switch, and a badge while errors wait unseen.
void InspectorSystem::DrawMenu(Engine& e) {
  // Unlike a window, the menu bar is ended only when its Begin returned true.
  if (!ImGui::BeginMainMenuBar()) return;
  if (ImGui::BeginMenu("View")) {
    ImGui::MenuItem("Log", nullptr, &showLog_);
    if (ImGui::MenuItem("Debug camera", "F2", debug_.on())) SetDebugCamera(e, !debug_.on());
    NoteWindow();  // the open menu hangs below the bar: presses on it are the inspector's too
    ImGui::EndMenu();
  }
  if (debug_.on()) ImGui::TextColored(ImVec4(0.4f, 0.9f, 1, 1), "debug camera");
  // An open log panel shows the errors itself, so the badge appears only while the panel is off.
  if (const int n = log_.unseenErrors(); n > 0 && !showLog_) {
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.75f, 0.15f, 0.15f, 1));
    char badge[32];
    std::snprintf(badge, sizeof badge, n == 1 ? "%d error" : "%d errors", n);
    if (ImGui::SmallButton(badge)) showLog_ = true;
    ImGui::PopStyleColor();
  }
  ImGui::EndMainMenuBar();
}

// Runs only while the log window is open and not collapsed, so errors that arrive behind a
// collapsed title bar still count as unseen.
void InspectorSystem::DrawLog() {
  log_.MarkSeen();  // the panel is in sight
  ImGui::Checkbox("Info", &logFilter_.info);
  ImGui::SameLine();
  ImGui::Checkbox("Warning", &logFilter_.warning);
  ImGui::SameLine();
  ImGui::Checkbox("Error", &logFilter_.error);
  char buf[96];
  // ImGui edits a fixed buffer, so the filter is copied in each frame and copied back only when it
  // changed.
  std::snprintf(buf, sizeof buf, "%s", logFilter_.text.c_str());
  if (ImGui::InputText("Filter", buf, sizeof buf)) logFilter_.text = buf;
  ImGui::Separator();
  ImGui::BeginChild("##log-lines");
  const ImVec4 colours[] = {ImGui::GetStyle().Colors[ImGuiCol_Text], ImVec4(1, 0.8f, 0.3f, 1), ImVec4(1, 0.4f, 0.4f, 1)};
  for (size_t i = 0; i < log_.size(); ++i) {
    const LogLine& l = log_.at(i);
    if (!logFilter_.Shows(l)) continue;
    // The level's number picks the colour, so the table above must follow the order of the level
    // enumeration.
    ImGui::PushStyleColor(ImGuiCol_Text, colours[static_cast<int>(l.level)]);
    // Printed without formatting, so a percent sign in a message is shown as it is.
    ImGui::TextUnformatted(l.text.c_str(), l.text.c_str() + l.text.size());
    ImGui::PopStyleColor();
  }
  // Follow the newest lines unless the player scrolled up to read.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  // A child region is ended whatever its Begin returned.
  ImGui::EndChild();
}

// The text stays in the hierarchy window until the next note or pick replaces it; the log keeps a
// lasting copy.
void InspectorSystem::Note(const std::string& what) {
  status_ = what;
  Log::Info("Inspector: " + what);
}

void InspectorSystem::DrawHierarchy(Engine& e) {
  ImGui::Checkbox("Pick in view", &picking_);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s", search_.c_str());
  if (ImGui::InputText("Search", buf, sizeof buf)) search_ = buf;
  if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());
  std::vector<Scene*> scenes{&e.activeScene()};
  // The persistent scene may be absent or be the active one; this lists it at most once.
  if (Scene* p = e.persistentScene(); p && p != scenes[0]) scenes.push_back(p);
  for (Scene* s : scenes) {
    const bool unsaved = Unsaved(*s);
    const std::string title = s->name() + (unsaved ? " *" : "") + (s == e.persistentScene() ? " (persistent)" : "");
    if (!ImGui::TreeNodeEx(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
    if (DocumentOf(*s)) {
      if (ImGui::SmallButton("Save")) {
        std::string why;
        const bool ok = Save(e, *s, &why);
        if (ok) saved_.push_back(DocumentOf(*s)->file);
        Note(ok ? "Saved " + DocumentOf(*s)->file : "Save failed: " + why);
      }
      ImGui::SameLine();
      if (ImGui::SmallButton("Save and reload")) {
        std::string why;
        if (Save(e, *s, &why)) {
          saved_.push_back(DocumentOf(*s)->file);
          Note("Saved; reloading");
          // Only a flag is set, since the tree of this scene is still to be drawn below.
          reloadRequested_ = true;
        } else {
          Note("Save failed: " + why);
        }
      }
    }
    for (SceneObject* root : s->roots())
      if (root) DrawObject(e, *root, search_);
    ImGui::TreePop();
  }
  // A pick opens and scrolls the tree for one drawing only; left set, the flag would force the
  // branches open again each frame. While the window is closed or collapsed it waits.
  reveal_ = false;
}

namespace {
// Case does not count: the search box types lower case only.
bool NameHas(const std::string& name, const std::string& part) {
  // tolower is undefined for negative char values, hence the casts for bytes above 127.
  return std::search(name.begin(), name.end(), part.begin(), part.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != name.end();
}

// An object counts as a match if anything beneath it does, so the parents that lead to a found
// object stay visible.
bool MatchesBelow(SceneObject& o, const std::string& filter) {
  if (NameHas(o.name(), filter)) return true;
  for (Transform* c : o.transform().children())
    if (MatchesBelow(c->gameObject(), filter)) return true;
  return false;
}
}  // namespace

// Draws one row and, if it is open, its children by recursion. A filter hides whole branches
// without a match.
void InspectorSystem::DrawObject(Engine& e, SceneObject& o, const std::string& filter) {
  if (!filter.empty() && !MatchesBelow(o, filter)) return;
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.transform().children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (&o == selected_.get()) flags |= ImGuiTreeNodeFlags_Selected;
  if (!filter.empty()) flags |= ImGuiTreeNodeFlags_DefaultOpen;
  // A pick opens the tree down to what it picked.
  if (reveal_ && selected_)
    for (Transform* t = selected_->transform().parent(); t; t = t->parent())
      if (&t->gameObject() == &o) ImGui::SetNextItemOpen(true);
  // The push here and the pop below ask the same question, so the active state must not change
  // between them or ImGui's colour stack would be left uneven.
  if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  // The instance id identifies the row, so objects of the same name open separately and a rename
  // does not fold the row up.
  const bool opened = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<uintptr_t>(o.instanceId())), flags, "%s",
                                        o.name().c_str());
  if (!o.activeInHierarchy()) ImGui::PopStyleColor();
  // Click and scroll refer to the item drawn last, so they have to come before the children add
  // theirs.
  if (ImGui::IsItemClicked()) selected_ = &o;
  if (reveal_ && &o == selected_.get()) ImGui::SetScrollHereY();
  if (opened) {
    // The children are walked from a copy, so a change to the list during the recursion cannot
    // invalidate the loop.
    std::vector<Transform*> kids(o.transform().children().begin(), o.transform().children().end());
    for (Transform* c : kids) DrawObject(e, c->gameObject(), filter);
    ImGui::TreePop();
  }
}

namespace {

// One field's control over its value as the file holds it; true when edited.
// The name of the scene object a live reference names ({"instanceID": N}), else its JSON.
std::string ShownReference(const Json& v, Scene& scene) {
  if (v.is_null()) return "(none)";
  if (v.is_string()) return v.get<std::string>();
  if (v.is_object() && v.contains("instanceID")) {
    const auto id = v["instanceID"].get<uint64_t>();
    // Looks through this scene alone. A component's id gives its owner's name with the type, as in
    // "Lamp (Camera)"; an id not found here is shown as JSON.
    for (const auto& o : scene.objects()) {
      if (o->instanceId() == id) return o->name();
      for (const auto& c : o->components())
        if (c->instanceId() == id) return o->name() + " (" + c->type().name() + ")";
    }
  }
  return v.dump();
}

// Draws the control that WidgetFor chooses and returns true when v holds a new value for the
// caller to apply. After false the caller drops v. A value of an unexpected JSON kind is mostly
// shown as false, 0 or empty text.
bool FieldControl(Engine& e, const FieldBase& f, Json& v, Scene& scene) {
  const char* label = f.name().c_str();
  const FieldDisplay& d = f.display();
  switch (WidgetFor(f)) {
    case Widget::Toggle: {
      bool b = v.is_boolean() && v.get<bool>();
      if (!ImGui::Checkbox(label, &b)) return false;
      v = b;
      return true;
    }
    case Widget::Integer: {
      int i = v.is_number() ? v.get<int>() : 0;
      if (!ImGui::InputInt(label, &i)) return false;
      v = i;
      return true;
    }
    case Widget::Number:
    case Widget::Slider: {
      float x = v.is_number() ? v.get<float>() : 0;
      const bool changed = d.hasRange ? ImGui::SliderFloat(label, &x, static_cast<float>(d.min), static_cast<float>(d.max))
                                      : ImGui::DragFloat(label, &x, 0.05f);
      if (!changed) return false;
      // Integers with a range share the float slider, so the type name decides how the result is
      // stored: for an int field 3.7 becomes 3.
      if (f.typeName().rfind("int", 0) == 0 || f.typeName().rfind("uint", 0) == 0)
        v = static_cast<long long>(x);
      else
        v = x;
      return true;
    }
    case Widget::Vector:
    case Widget::Colour: {
      float x[6] = {};
      // The array's own length picks the control below: 2, 3 or 4 numbers on one row, 6 on two.
      const size_t n = v.is_array() ? std::min<size_t>(v.size(), 6) : 0;
      for (size_t i = 0; i < n; ++i) x[i] = v[i].is_number() ? v[i].get<float>() : 0;
      bool changed = false;
      if (WidgetFor(f) == Widget::Colour) changed = ImGui::ColorEdit4(label, x, ImGuiColorEditFlags_AlphaBar);
      else if (n == 2) changed = ImGui::DragFloat2(label, x, 0.05f);
      else if (n == 3) changed = ImGui::DragFloat3(label, x, 0.05f);
      else if (n == 4) changed = ImGui::DragFloat4(label, x, 0.05f);
      else {  // bounds: centre, then extents; both drawn every frame
        changed = ImGui::DragFloat3(label, x, 0.05f);
        // The call stands before the ||. The other way round, a change in the first row would skip
        // the call, and the second row would vanish while the first is dragged.
        changed = ImGui::DragFloat3((f.name() + " extents").c_str(), x + 3, 0.05f) || changed;
      }
      if (!changed) return false;
      // Only the elements that were there are written back, so the array keeps its length.
      for (size_t i = 0; i < n; ++i) v[i] = x[i];
      return true;
    }
    case Widget::Enum: {
      const auto values = f.enumValues();
      std::string current = v.is_string() ? v.get<std::string>() : "";
      // The value may be held as a name or as a number; a number is turned into its name for
      // display. A choice from the list is stored as the name.
      for (const auto& [name, num] : values)
        if (v.is_number_integer() && v.get<long long>() == num) current = name;
      bool changed = false;
      if (ImGui::BeginCombo(label, current.c_str())) {
        for (const auto& [name, num] : values)
          if (ImGui::Selectable(name.c_str(), name == current)) v = name, changed = true;
        ImGui::EndCombo();
      }
      return changed;
    }
    case Widget::Text: {
      char buf[256];
      std::snprintf(buf, sizeof buf, "%s", v.is_string() ? v.get<std::string>().c_str() : "");
      // True only on Enter, so half-typed text is not applied. Until then ImGui keeps the typed
      // text itself, although buf is refilled from v each frame.
      if (!ImGui::InputText(label, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) return false;
      v = std::string(buf);
      return true;
    }
    case Widget::Reference: {
      const TypeInfo* want = ReferencedType(f);
      const std::string shown = ShownReference(v, scene);
      bool changed = false;
      if (ImGui::BeginCombo(label, shown.c_str())) {
        if (ImGui::Selectable("(none)")) v = nullptr, changed = true;
        for (const auto& obj : scene.objects()) {
          Object* target = nullptr;
          // Each object offers at most one target: itself if its type fits, otherwise its first
          // fitting component. With no known type, only "(none)" is listed.
          if (want && obj->type().isA(*want)) target = obj.get();
          for (const auto& c : obj->components())
            if (!target && want && c->type().isA(*want)) target = c.get();
          if (!target) continue;
          // Objects may share a name, and ImGui tells rows apart by id, so the pointer is added to
          // it.
          ImGui::PushID(obj.get());
          // A null result from ReferenceValue counts as no change, so a failed choice does not
          // clear the field.
          if (ImGui::Selectable(obj->name().c_str())) v = ReferenceValue(e, scene, target), changed = !v.is_null();
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
      return changed;
    }
    case Widget::List:
    case Widget::Raw: {
      // Lists and records as their JSON text, edited whole.
      std::string text = v.dump();
      char buf[1024];
      std::snprintf(buf, sizeof buf, "%s", text.c_str());
      if (!ImGui::InputText(label, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) return false;
      auto parsed = Json::parse(buf, nullptr, false);
      // Parsing is asked not to throw; malformed text comes back as discarded and leaves the value
      // as it was.
      if (parsed.is_discarded()) return false;
      v = std::move(parsed);
      return true;
    }
  }
  return false;
}

}  // namespace

// Shows the selected object's name, state and components. Edits go through calls whose result
// separates a change that was also saved from one that lasts only while playing, and the note
// tells the player which it was.
void InspectorSystem::DrawInspector(Engine& e) {
  SceneObject* o = selected_.get();
  if (!o) {
    ImGui::TextDisabled("Select an object in the hierarchy or pick it in the view");
    return;
  }
  // The buffer is filled only when another object is selected, so it keeps its text from frame to
  // frame.
  if (renameFor_ != o->instanceId()) {
    std::snprintf(renameBuf_, sizeof renameBuf_, "%s", o->name().c_str());
    renameFor_ = o->instanceId();
  }
  if (ImGui::InputText("Name", renameBuf_, sizeof renameBuf_, ImGuiInputTextFlags_EnterReturnsTrue)) {
    EditResult r = Rename(*o, renameBuf_);
    if (!r.saved) Note("Renamed while playing only: " + r.why);
  }
  bool active = o->activeSelf();
  // The checkbox flips a local copy; the object itself changes through SetActive.
  if (ImGui::Checkbox("Active", &active)) {
    EditResult r = SetActive(*o, active);
    if (!r.saved) Note("Changed while playing only: " + r.why);
  }
  ImGui::SameLine();
  if (ImGui::SmallButton("Duplicate")) {
    DuplicateResult r = Duplicate(e, *o);
    // The selection moves to the copy, while o still names the original, which is drawn for the
    // rest of this frame.
    if (r.copy) selected_ = r.copy;
    Note(!r.live ? "Not duplicated: " + r.why
                 : r.saved ? "Duplicated as '" + r.copy->name() + "'"
                           : "Duplicated while playing only (not saved): " + r.why);
  }
  ImGui::SameLine();
  if (ImGui::SmallButton("Delete")) {
    std::vector<std::string> warnings;
    // The name is copied before the deletion, because the note below needs it when o may be gone.
    const std::string name = o->name();
    EditResult r = Delete(e, *o, &warnings);
    selected_ = nullptr;
    Note(r.saved ? "Deleted '" + name + "'" : "Deleted while playing only (not saved): " + r.why);
    for (const std::string& w : warnings) Log::Warning("Inspector: " + w);
    // Nothing further may touch o or its components.
    return;
  }
  Scene* scene = o->scene();
  for (const auto& comp : o->components()) {
    Component& c = *comp;
    // Two components of one type have the same headers and field names; the component's address
    // keeps their controls apart.
    ImGui::PushID(&c);
    if (ImGui::CollapsingHeader(c.type().name().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      c.type().forEachField([&](const FieldBase& f) {
        // Fields that are not stored or not meant to be shown get no control.
        if (!f.stored() || !f.shown()) return;
        if (!f.display().header.empty()) {
          ImGui::Separator();
          ImGui::TextColored(ImVec4(1, 0.8f, 0.4f, 1), "%s", f.display().header.c_str());
        }
        // The value is written out afresh each frame in the form the file uses, so the panel also
        // follows changes the game makes. An edit changes this JSON, and ApplyField carries it
        // back.
        Json v;
        WriteContext wctx;
        // Lets a field that refers to an asset write the asset's path.
        wctx.assetPath = [&e](const Object* a) { return e.assets().pathOf(a); };
        f.write(&c, v, wctx);
        ImGui::BeginDisabled(f.readOnly());
        if (FieldControl(e, f, v, *scene)) {
          // Not live means the edit did not take effect; live but not saved means it holds only
          // while playing.
          EditResult r = ApplyField(e, c, f, v);
          if (!r.live) Note(f.name() + ": " + r.why);
          else if (!r.saved) Note(f.name() + " changed while playing only: " + r.why);
        }
        ImGui::EndDisabled();
        // The hover test refers to the last item of the field's control, and the flag lets
        // read-only fields show their tooltip too.
        if (!f.display().tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
          ImGui::SetTooltip("%s", f.display().tooltip.c_str());
      });
    }
    ImGui::PopID();
  }
}

void InspectorSystem::DrawProfiler(Engine&) {
  // last() needs at least one sample.
  if (history_.size() == 0) return;
  const FrameSample& s = history_.last();
  const auto& p = s.phases;
  const auto& r = s.render;
  ImGui::Text("frame %.2f ms", s.frameMs);
  ImGui::Text("input %.2f  physics %.2f  update %.2f  animation %.2f", p.input, p.physics, p.update, p.animation);
  ImGui::Text("draw list: collect %.2f  sort %.2f  batch %.2f", r.collectMs, r.sortMs, r.batchMs);
  ImGui::Text("GL submit %.2f  present %.2f  (draw phase %.2f)", r.submitMs, s.presentMs, p.draw);
  ImGui::Text("%d draw calls  %d batches  %ld triangles", r.drawCalls, r.batches, r.triangles);
  // PlotLines wants one plain array, so the samples are copied out. The history never holds more
  // than kFrames, so the array is large enough.
  float ms[FrameHistory::kFrames];
  for (size_t i = 0; i < history_.size(); ++i) ms[i] = static_cast<float>(history_.at(i).frameMs);
  // The fixed scale of 0 to 40 ms keeps the height of a spike comparable from frame to frame.
  ImGui::PlotLines("##frames", ms, static_cast<int>(history_.size()), 0, "frame ms", 0, 40, ImVec2(-1, 60));
}

// Marks the selected object in the view: a RectTransform by its four corners, otherwise the
// renderer's bounds as a projected box. An object that is inactive or has neither gets no outline.
void InspectorSystem::DrawOutline(Engine&) {
  SceneObject* o = selected_.get();
  if (!o || !o->activeInHierarchy()) return;
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const float h = ImGui::GetIO().DisplaySize.y;
  const ImU32 colour = IM_COL32(255, 200, 40, 255);
  // The corners are used as screen pixels without a camera; only y is turned over for ImGui.
  if (auto* rt = o->GetComponent<RectTransform>()) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    for (int i = 0; i < 4; ++i)
      dl->AddLine(ImVec2(c[i].x, h - c[i].y), ImVec2(c[(i + 1) % 4].x, h - c[(i + 1) % 4].y), colour, 2);
    return;
  }
  auto* r = o->GetComponent<Renderer>();
  // The box must be projected by the camera that drew the picture, or it would not lie over the
  // object.
  Camera* cam = debug_.on() ? &debug_.camera() : Camera::main();
  if (!r || !cam) return;
  const Bounds b = r->bounds();
  const Vector3 lo = b.min(), hi = b.max();
  ImVec2 s[8];
  bool front[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: 1 for high x, 2 for high y, 4 for high z, so 5 is high x,
    // low y, high z. Two corners share an edge when their numbers differ in one bit, which the
    // loop below uses.
    const Vector3 w{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    const Vector3 p = cam->WorldToScreenPoint(w);
    s[i] = ImVec2(p.x, h - p.y);
    front[i] = p.z > 0;  // a corner behind the camera has no place on the screen
  }
  // The box's twelve edges: corners that differ in one axis.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit) && front[i] && front[i | bit]) dl->AddLine(s[i], s[i | bit], colour, 2);
}

}  // namespace eng::inspector
