/*
 * Drives three progress displays from a fraction or a step count and raises events as they change.
 * For the bar and the circle, the setter clamps and stores the value, then UpdateProgressBar
 * either redraws and raises OnUpdate or, at the end, raises OnComplete once, guarded by
 * m_bIsCompleted. Both find their image and text in OnCreate, and the setters use them unchecked,
 * so creation has to come first. The dots instead clone a template at the first frame and redraw
 * the whole row from m_iCurrentDot on each step.
 */
#include <algorithm>
#include <string>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "helpers/Extensions/TransformExtensions.hpp"
#include "widgets/NumberText.hpp"
#include "widgets/ProgressBar.hpp"

CG_DEFINE_TYPE(ProgressBar, eng::Behaviour, "ProgressBar") {
  b.field("isReverse", &ProgressBar::isReverse);
  b.field("mainColor", &ProgressBar::mainColor);
  b.field("displayUnits", &ProgressBar::displayUnits);
  b.field("percentMode", &ProgressBar::percentMode);
  b.field("unitsColor", &ProgressBar::unitsColor);
}

CG_DEFINE_TYPE(ProgressCircle, eng::Behaviour, "ProgressCircle") {
  b.field("mainColor", &ProgressCircle::mainColor);
  b.field("displayUnits", &ProgressCircle::displayUnits);
  b.field("percentMode", &ProgressCircle::percentMode);
  b.field("unitsColor", &ProgressCircle::unitsColor);
}

CG_DEFINE_TYPE(ProgressDots, eng::Behaviour, "ProgressDots") {
  b.field("numberDot", &ProgressDots::numberDot);
  b.field("dotColor", &ProgressDots::dotColor);
}

CG_DEFINE_TYPE(ProgressDots::Dot, eng::Behaviour, "ProgressDots.Dot") { b.field("isEnable", &ProgressDots::Dot::isEnable); }

namespace {

// The component T on the first object named `name` found breadth-first from `from`.
template <class T>
T* FindPart(const eng::Behaviour& widget, eng::Transform& from, const char* name) {
  // The search ends at the first object with this name. If that one lacks a T, the error below is
  // thrown, even when a deeper object of the same name has one.
  eng::Transform* t = TransformDeepChildExtension::FindDeepChildBreadth(from, name);
  T* c = t ? t->gameObject().GetComponent<T>() : nullptr;
  if (!c)
    throw eng::MissingReferenceError(widget.type().name() + " '" + widget.name() + "': no descendant named \"" +
                                     name + "\" with a " + T::StaticType().name());
  return c;
}

// With a point as separator, 0.256 gives "26%" or "0.26". Rounding can show the full value before
// the end, as 0.996 gives "100%" or "1.00".
std::string NumberText(float fill, bool percentMode) {
  if (percentMode) return widgets::FormatFixed(fill * 100.0f, 0) + "%";
  return widgets::FormatFixed(fill, 2);
}

float Clamp01(float v) {
  if (!(v >= 0)) return 0;  // NaN too
  return v > 1 ? 1 : v;
}

}  // namespace

// ---- ProgressBar ----

void ProgressBar::setFillValue(float value) {
  m_fFillValue = Clamp01(value);
  UpdateProgressBar();
}

void ProgressBar::OnCreate() {
  m_slider = GetComponent<eng::Slider>();
  if (!m_slider) throw eng::MissingReferenceError("ProgressBar '" + name() + "': its object has no Slider");
  m_iFillImage = FindPart<eng::Image>(*this, transform(), "FillBackground");
  m_txtUnits = FindPart<eng::Text>(*this, transform(), "Units");
  InitProgressBar();
}

void ProgressBar::InitProgressBar() {
  m_iFillImage->color = mainColor;
  m_txtUnits->color = unitsColor;
  m_txtUnits->gameObject().SetActive(displayUnits);
  const float start = isReverse ? 1.0f : 0.0f;
  m_slider->setValue(start);
  m_fFillValue = start;
  UpdateProgressBar();
  m_bIsCompleted = false;
}

void ProgressBar::UpdateProgressBar() {
  // The end depends on direction: a stored 0 ends a reversed bar but starts a normal one. Moving
  // back from the end draws again, while m_bIsCompleted stays set, so a second arrival raises
  // nothing.
  const bool atEnd = isReverse ? !(m_fFillValue > 0) : !(m_fFillValue < 1);
  if (!atEnd) {
    m_slider->setValue(m_fFillValue);
    m_txtUnits->text = NumberText(m_fFillValue, percentMode);
    OnUpdate.Invoke();
    return;
  }
  if (m_bIsCompleted) return;
  m_bIsCompleted = true;
  OnComplete.Invoke();
}

// ---- ProgressCircle ----

void ProgressCircle::setFillValue(float value) {
  m_fFillValue = Clamp01(value);
  UpdateProgressBar();
}

void ProgressCircle::OnCreate() {
  m_iFillImage = FindPart<eng::Image>(*this, transform(), "FillBackground");
  m_txtUnits = FindPart<eng::Text>(*this, transform(), "Units");
}

// A fill set between creation and the first frame is overwritten with 0 here.
void ProgressCircle::OnFirstFrame() { InitProgressBar(); }

void ProgressCircle::InitProgressBar() {
  m_iFillImage->color = mainColor;
  m_txtUnits->color = unitsColor;
  m_txtUnits->gameObject().SetActive(displayUnits);
  // Has to precede UpdateProgressBar, which tests the image's own fill: an image saved at 1 would
  // otherwise take the completion branch and raise OnComplete.
  m_iFillImage->setFillAmount(0);
  m_fFillValue = 0;
  UpdateProgressBar();
  m_bIsCompleted = false;
}

void ProgressCircle::UpdateProgressBar() {
  // From a shown 0.4, writing 1 fills the image and raises OnUpdate; writing 0.2 next finds it at
  // 1 and raises OnComplete, leaving image and text alone.
  if (m_iFillImage->fillAmount() < 1) {
    m_iFillImage->setFillAmount(m_fFillValue);
    m_txtUnits->text = NumberText(m_fFillValue, percentMode);
    OnUpdate.Invoke();
    return;
  }
  if (m_bIsCompleted) return;
  m_bIsCompleted = true;
  OnComplete.Invoke();
}

// ---- ProgressDots ----

void ProgressDots::OnFirstFrame() {
  eng::Transform* tpl = transform().Find("DotInstanciate");
  if (!tpl) throw eng::MissingReferenceError("ProgressDots '" + name() + "': no direct child named \"DotInstanciate\"");
  m_goDotInstanciate = &tpl->gameObject();
  m_listDots.clear();
  m_iCurrentDot = 0;
  m_bIsCompleted = false;
  InitDots();
  // Destroyed only after InitDots, which copies both the object and its local pose.
  eng::Engine::Current().Destroy(m_goDotInstanciate.get());
}

void ProgressDots::InitDots() {
  for (int i = 0; i < numberDot; ++i) {
    eng::SceneObject* copy = eng::Engine::Current().Clone(*m_goDotInstanciate, &transform());
    // Placed relative to the new parent: the template's local pose, whatever
    // the canvas scale (a world-pose clone would undo it).
    const eng::Transform& from = m_goDotInstanciate->transform();
    copy->transform().setLocalPosition(from.localPosition());
    copy->transform().setLocalRotation(from.localRotation());
    copy->transform().setLocalScale(from.localScale());
    copy->setName("dot_" + std::to_string(i));
    Dot* dot = copy->AddComponent<Dot>();
    // Init finds the fill image that SetColor writes to, so it runs first.
    dot->Init();
    dot->SetColor(dotColor);
    m_listDots.emplace_back(dot);
  }
}

void ProgressDots::NextStep() {
  // With three dots, the third call moves the count from 2 to 3 and raises OnComplete before
  // UpdateDots lights the last dot. Further calls stay at 3 and only redraw.
  if (m_iCurrentDot < static_cast<int>(m_listDots.size())) {
    ++m_iCurrentDot;
    if (m_iCurrentDot == static_cast<int>(m_listDots.size()) && !m_bIsCompleted) {
      OnComplete.Invoke();
      m_bIsCompleted = true;
    }
  }
  UpdateDots();
}

void ProgressDots::PreviousStep() {
  if (m_iCurrentDot > 0) --m_iCurrentDot;
  UpdateDots();
}

void ProgressDots::UpdateDots() {
  for (size_t p = 0; p < m_listDots.size(); ++p) {
    if (static_cast<int>(p) < m_iCurrentDot)
      m_listDots[p]->EnableFillDot();
    else
      m_listDots[p]->DisableFillDot();
  }
  OnUpdate.Invoke();
}

// Unlike the steps, this raises no OnUpdate.
void ProgressDots::Reset() {
  m_iCurrentDot = 0;
  m_bIsCompleted = false;
  for (auto& d : m_listDots) d->DisableFillDot();
}

void ProgressDots::Dot::Init() {
  gameObject().SetActive(true);
  eng::Transform* first = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
  m_fillImage = first ? first->gameObject().GetComponent<eng::Image>() : nullptr;
  DisableFillDot();
}

void ProgressDots::Dot::SetColor(eng::Color _color) { m_fillImage->color = _color; }

void ProgressDots::Dot::EnableFillDot() {
  isEnable = true;
  m_fillImage->gameObject().SetActive(true);
}

void ProgressDots::Dot::DisableFillDot() {
  isEnable = false;
  m_fillImage->gameObject().SetActive(false);
}
