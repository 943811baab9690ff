/*
 * Splits playback into binding, done once per layer, and sampling, done at each Apply. AddLayer
 * resolves track paths to slots, which layers share when they animate the same property of the
 * same target, and gives each slot a range in values_. Apply samples and blends the layers into
 * those ranges and only then writes the slots, so a target gets one blended value, not one per
 * layer. Layers keep pointers to the clip and its tracks, so the clip data must stay alive and in
 * place as long as its layer.
 */
#include "engine/anim/ClipPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

namespace {
bool Repeats(const AnimationClipData& c, WrapMode m) { return m == WrapMode::Default ? c.loop : m != WrapMode::Clamp; }
}  // namespace

// For a 2 s clip at t = 3.5, Loop gives 1.5, while PingPong is on its way back at 4 - 3.5 = 0.5.
// The length check also keeps fmod from dividing by zero.
float WrapTime(const AnimationClipData& c, WrapMode m, float t) {
  const float len = c.length;
  if (!Repeats(c, m) || len <= 0) return t;  // the keys clamp
  if (m == WrapMode::PingPong) {
    float u = std::fmod(t, 2 * len);
    return u <= len ? u : 2 * len - u;
  }
  return std::fmod(t, len);
}

bool PlayedOut(const AnimationClipData& c, WrapMode m, float t) { return !Repeats(c, m) && t >= c.length; }

// The width is part of the match because two tracks of one kind may carry different numbers of
// values. Slots are referred to by index and values by offset, since both vectors may reallocate
// as they grow. A position slot followed by a quaternion slot takes offsets 0 and 3, and the next
// starts at 7.
int ClipPlayer::slotFor(Transform& t, TrackKind kind, int width) {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].kind == kind && slots_[i].target.get() == &t && slots_[i].width == width) return static_cast<int>(i);
  Slot s{&t, nullptr, kind, width, values_.size(), 0, -1, {}};
  if (kind == TrackKind::Weights) {
    // The node's own renderer, or those of its mesh's parts one level down.
    if (auto* r = t.gameObject().GetComponent<MeshRenderer>()) {
      s.renderers.push_back(r);
    } else {
      for (Transform* c : t.children())
        if (auto* cr = c->gameObject().GetComponent<MeshRenderer>()) s.renderers.push_back(cr);
    }
  }
  values_.resize(values_.size() + static_cast<size_t>(width));
  slots_.push_back(std::move(s));
  return static_cast<int>(slots_.size()) - 1;
}

// A faulty track is left out and the others still play. The layer is added even if no track is
// left, so the returned index is valid.
int ClipPlayer::AddLayer(const AnimationClipData& clip, Transform& root, const std::string& owner) {
  Layer layer{&clip, {}, owner, false};
  for (const AnimationTrack& tr : clip.tracks) {
    if (std::string why = tr.Problem(); !why.empty()) {
      Log::Error(owner + ": " + why);
      continue;
    }
    Transform* t = tr.path.empty() ? &root : root.Find(tr.path);
    if (!t) {
      Log::Error(owner + ": no child '" + tr.path + "' to animate");
      continue;
    }
    const TrackKind kind = tr.kind();
    Bound b{&tr, tr.interp(), tr.width(), slotFor(*t, kind, tr.width()), {0, 0, 0}, 0};
    if (tr.relative && AnimationTrack::Width(tr.property) == 3) {
      auto key = std::make_pair(t, kind);
      // The base is read from the target only once. With a base x of 5 and a key of 1 the target
      // stands at 6; reading it again at the next binding would take 6 as the base and move it to
      // 7.
      auto it = std::find_if(bases_.begin(), bases_.end(), [&](const auto& x) { return x.first == key; });
      if (it == bases_.end()) {
        Vector3 v = kind == TrackKind::Position ? t->localPosition()
                    : kind == TrackKind::Euler  ? t->localEulerAngles()
                                                : t->localScale();
        bases_.push_back({key, {v.x, v.y, v.z}});
        it = bases_.end() - 1;
      }
      b.base = it->second;
    }
    // Grown here to the widest track, so Apply can use the buffer without checking its size.
    scratch_.resize(std::max(scratch_.size(), static_cast<size_t>(b.width)));
    layer.tracks.push_back(b);
  }
  layers_.push_back(std::move(layer));
  return static_cast<int>(layers_.size()) - 1;
}

void ClipPlayer::KeepOnly(int keep) {
  // bases_ is left alone so that relative tracks keep their first pose. When one layer is kept,
  // the slots stay too, because its tracks hold indices into them; slots no layer uses any more
  // get no weight and are not written.
  if (keep < 0 || keep >= layerCount()) {
    layers_.clear();
    slots_.clear();
    values_.clear();
    return;
  }
  Layer l = std::move(layers_[static_cast<size_t>(keep)]);
  layers_.clear();
  layers_.push_back(std::move(l));
}

const AnimationClipData* ClipPlayer::clipOf(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].clip : nullptr;
}

void ClipPlayer::Apply(const float* clipTimes, const float* weights) {
  for (Slot& s : slots_) s.weight = 0, s.layer = -1, s.alive = s.target.get();
  float* v = scratch_.data();
  for (size_t li = 0; li < layers_.size(); ++li) {
    Layer& layer = layers_[li];
    const float w = weights[li];
    // Written this way so that a NaN weight is skipped as well.
    if (!(w > 0)) continue;
    for (Bound& b : layer.tracks) {
      Slot& s = slots_[static_cast<size_t>(b.slot)];
      if (!s.alive) {
        if (!layer.warned)
          Log::Warning(layer.owner + ": the object at '" + b.track->path + "' was destroyed; its tracks are skipped");
        layer.warned = true;
        continue;
      }
      const AnimationTrack& tr = *b.track;
      float* into = values_.data() + s.at;
      // The first layer to reach a slot (or a later track of the same
      // layer, which wins as it always did) samples straight into it.
      const bool first = s.weight == 0 || s.layer == static_cast<int>(li);
      float* out = first ? into : v;
      SampleKeys(tr.times.data(), tr.times.size(), tr.values.data(), b.width, b.interp, s.kind, clipTimes[li], out,
                 &b.cursor);
      if (tr.relative && b.width == 3) {
        // On a base of 2, a key of 1.5 gives a scale of 3 but a position of 3.5.
        for (int i = 0; i < 3; ++i) out[i] = s.kind == TrackKind::Scale ? out[i] * b.base[i] : out[i] + b.base[i];
      }
      // A later track of the same layer has replaced the value, and the layer's weight is already
      // counted.
      if (s.layer == static_cast<int>(li)) continue;
      if (!first) {
        // Weights 0.75 and 0.25 give f = 0.25. A slot that only one layer reaches never gets here,
        // so it takes that layer's value in full, however small the weight.
        const float f = w / (s.weight + w);  // two layers: exactly the (1-f, f) blend
        if (s.kind == TrackKind::Quaternion) {
          float q[4];
          SlerpQuaternions(into, v, f, q);
          std::copy(q, q + 4, into);
        } else if (s.kind == TrackKind::Active) {
          // At equal weights the later layer wins.
          if (f >= 0.5f) into[0] = v[0];
        } else {
          for (int i = 0; i < b.width; ++i) into[i] += (v[i] - into[i]) * f;
        }
      }
      s.weight += w;
      s.layer = static_cast<int>(li);
    }
  }
  for (Slot& s : slots_)
    if (s.weight > 0) write(s, values_.data() + s.at);
}

// Uses the `alive` pointer that Apply looked up for this pass, so it must only be called from
// there.
void ClipPlayer::write(Slot& s, const float* v) {
  Transform* t = s.alive;
  switch (s.kind) {
    case TrackKind::Position: t->setLocalPosition({v[0], v[1], v[2]}); break;
    case TrackKind::Euler: t->setLocalEulerAngles({v[0], v[1], v[2]}); break;
    case TrackKind::Scale: t->setLocalScale({v[0], v[1], v[2]}); break;
    case TrackKind::Quaternion: t->setLocalRotation({v[0], v[1], v[2], v[3]}); break;
    case TrackKind::Active: t->gameObject().SetActive(v[0] >= 0.5f); break;
    case TrackKind::Color: {
      Color c{v[0], v[1], v[2], v[3]};
      if (auto* sr = t->gameObject().GetComponent<SpriteRenderer>())
        sr->color = c;
      else if (auto* g = t->gameObject().GetComponent<Graphic>())
        g->color = c;
      break;
    }
    case TrackKind::Weights:
      // Each renderer is checked by itself, since one may be destroyed while the target lives on.
      for (auto& r : s.renderers)
        if (MeshRenderer* mr = r.get())
          for (int i = 0; i < s.width; ++i) mr->SetBlendShapeWeight(i, v[i]);
      break;
    case TrackKind::Unknown: break;
  }
}

}  // namespace eng
