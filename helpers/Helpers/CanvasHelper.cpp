/*
 * Keeps a canvas's safe-area panel anchored to the device's safe area and raises events when the
 * screen turns or changes size. Instances join a shared list on creation and leave it on
 * destruction, and the one at the front compares the screen with the shared last-seen values every
 * frame. On a mobile platform a new safe-area size re-anchors the registered panels; elsewhere a
 * new resolution raises its event. OnCreate has to record the last-seen values before the first
 * comparison.
 */
#include "helpers/Helpers/CanvasHelper.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

namespace SorvelLibrary::Helpers {

CG_DEFINE_TYPE(CanvasHelper, eng::Behaviour, "CanvasHelper") { b.designerTime(); }  // the safe area shows in a preview

eng::Event<> CanvasHelper::onOrientationChange;
eng::Event<> CanvasHelper::onResolutionChange;
bool CanvasHelper::isLandscape_ = false;
std::vector<CanvasHelper*> CanvasHelper::helpers;
bool CanvasHelper::screenChangeVarsInitialized = false;
eng::ScreenOrientation CanvasHelper::lastOrientation = eng::ScreenOrientation::Portrait;
eng::Vector2 CanvasHelper::lastResolution{0, 0};
eng::Vector2 CanvasHelper::lastSafeArea{0, 0};

namespace {
eng::Vector2 SafeAreaSize() { return eng::Screen::safeArea().size(); }
eng::Vector2 ScreenSize() {
  return {static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height())};
}
}  // namespace

void CanvasHelper::ResetStaticState() {
  onOrientationChange = eng::Event<>();
  onResolutionChange = eng::Event<>();
  isLandscape_ = false;
  helpers.clear();
  screenChangeVarsInitialized = false;
  lastOrientation = eng::ScreenOrientation::Portrait;
  lastResolution = {0, 0};
  lastSafeArea = {0, 0};
}

// The engine's vector equality: squared length of the difference below (1e-5)².
bool CanvasHelper::SameSize(eng::Vector2 a, eng::Vector2 b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy < 9.99999944e-11f;
}

eng::Vector2 CanvasHelper::GetCanvasSize() {
  if (helpers.empty()) throw std::out_of_range("CanvasHelper.GetCanvasSize: no CanvasHelper is registered");
  if (!helpers.front()->rectTransform)
    throw eng::MissingReferenceError("CanvasHelper.GetCanvasSize: the canvas has no RectTransform");
  return helpers.front()->rectTransform->sizeDelta;
}

eng::Vector2 CanvasHelper::GetSafeAreaSize() {
  if (helpers.empty()) throw std::out_of_range("CanvasHelper.GetSafeAreaSize: no CanvasHelper is registered");
  // Registration order decides: the first instance that has a panel answers, even when the front
  // one has none.
  for (CanvasHelper* h : helpers)
    if (h->safeAreaTransform) return h->safeAreaTransform->sizeDelta;
  return GetCanvasSize();
}

void CanvasHelper::OnCreate() {
  // The search keeps an instance from being listed twice should OnCreate run again.
  if (std::find(helpers.begin(), helpers.end(), this) == helpers.end()) helpers.push_back(this);
  canvas = GetComponent<eng::Canvas>();
  if (!canvas) canvas = gameObject().AddComponent<eng::Canvas>();  // the class requires one
  rectTransform = GetComponent<eng::RectTransform>();
  safeAreaTransform = nullptr;
  if (eng::Transform* panel = transform().Find("SafeArea"))
    safeAreaTransform = panel->gameObject().GetComponent<eng::RectTransform>();
  // The first instance takes the current screen as the baseline, so the zero defaults are not
  // mistaken for a change. Later instances leave it alone, or a change not yet noticed would be
  // lost.
  if (!screenChangeVarsInitialized) {
    lastOrientation = eng::Screen::orientation();
    lastResolution = ScreenSize();
    lastSafeArea = SafeAreaSize();
    screenChangeVarsInitialized = true;
  }
}

void CanvasHelper::OnFirstFrame() { ApplySafeArea(); }

void CanvasHelper::OnFrame() {
  // The last-seen values are shared, so the first comparison uses a change up; one watcher
  // therefore acts for the whole list.
  if (helpers.empty() || helpers.front() != this) return;
  if (eng::Screen::isMobilePlatform()) {
    if (eng::Screen::orientation() != lastOrientation) OrientationChanged();
    if (!SameSize(SafeAreaSize(), lastSafeArea)) SafeAreaChanged();
  } else {
    const eng::Vector2 now = ScreenSize();
    if (now.x != lastResolution.x || now.y != lastResolution.y) ResolutionChanged();
  }
}

void CanvasHelper::OnDestroyed() {
  // Erasing keeps the order, so when the front instance goes the next one takes over the watch.
  // The instance can be absent after ResetStaticState.
  auto it = std::find(helpers.begin(), helpers.end(), this);
  if (it != helpers.end()) helpers.erase(it);
}

void CanvasHelper::ApplySafeArea() {
  if (!safeAreaTransform) return;
  const eng::Rect safe = eng::Screen::safeArea();
  const eng::Rect pixels = canvas ? canvas->pixelRect() : eng::Rect(0, 0, ScreenSize().x, ScreenSize().y);
  const float W = pixels.width, H = pixels.height;
  if (!(W > 0 && H > 0)) return;  // no screen yet: anchors would be infinite
  // Anchors are fractions of the pixel rectangle: a safe area at y = 100 and 1800 high, in a
  // rectangle 2000 high, gives 0.05 and 0.95.
  safeAreaTransform->anchorMin = {safe.x / W, safe.y / H};
  safeAreaTransform->anchorMax = {(safe.x + safe.width) / W, (safe.y + safe.height) / H};
}

void CanvasHelper::OrientationChanged() {
  // The state is stored before the event goes out, so handlers read the new isLandscape() and the
  // next frame finds no difference.
  lastOrientation = eng::Screen::orientation();
  lastResolution = ScreenSize();
  isLandscape_ = lastOrientation == eng::ScreenOrientation::LandscapeLeft ||
                 lastOrientation == eng::ScreenOrientation::LandscapeRight;
  onOrientationChange.Invoke();
}

void CanvasHelper::ResolutionChanged() {
  const eng::Vector2 now = ScreenSize();
  if (now.x == lastResolution.x && now.y == lastResolution.y) return;
  lastResolution = now;
  // A square screen counts as not landscape.
  isLandscape_ = now.x > now.y;
  onResolutionChange.Invoke();
}

void CanvasHelper::SafeAreaChanged() {
  const eng::Vector2 now = SafeAreaSize();
  if (SameSize(now, lastSafeArea)) return;
  lastSafeArea = now;
  // A snapshot: a handler of a later step must not shift the list under the loop.
  std::vector<CanvasHelper*> all = helpers;
  for (CanvasHelper* h : all) h->ApplySafeArea();
}

}  // namespace SorvelLibrary::Helpers
