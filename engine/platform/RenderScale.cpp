/*
 * Chooses the drawing scale from averaged frame times. SetScreen works out the limits and the
 * starting scale; Frame then collects times and, once it has enough, steps down or up. Each change
 * goes through Set, which clamps it and restarts the averaging, so times from two scales never
 * mix.
 */
#include "engine/platform/RenderScale.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

double RenderScale::floor() const { return std::min(1.0, ratio_); }
double RenderScale::ceiling() const { return pin_ > 0 ? std::max(floor(), ratio_) : cap_; }

double RenderScale::Clamp(double s) const { return std::clamp(s, floor(), ceiling()); }

void RenderScale::Set(double s) {
  scale_ = Clamp(s);
  sumMs_ = 0;
  frames_ = 0;
  settle_ = config_.settleFrames;
}

void RenderScale::SetScreen(double cssWidth, double cssHeight, double deviceRatio) {
  cssWidth_ = std::max(1.0, cssWidth);
  cssHeight_ = std::max(1.0, cssHeight);
  ratio_ = deviceRatio > 0 ? deviceRatio : 1;
  tooSlow_ = 0;
  // The largest step whose drawing buffer fits the cap, on a grid from the floor.
  const double fit = std::sqrt(config_.maxPixels / (cssWidth_ * cssHeight_));
  // At ratio 3 on 400 x 900 CSS pixels, `fit` is about 2.47; five steps of 0.25 above the floor of
  // 1 give 2.25.
  cap_ = ratio_ <= fit ? std::max(floor(), ratio_)
                       : floor() + std::max(0.0, std::floor((fit - floor()) / config_.step)) * config_.step;
  Set(pin_ > 0 ? pin_ : cap_);
}

void RenderScale::Pin(double scale) {
  pin_ = scale > 0 ? scale : 0;
  SetScreen(cssWidth_, cssHeight_, ratio_);
}

bool RenderScale::Frame(double ms) {
  if (pin_ > 0 || !(ms > 0)) return false;
  if (tooSlow_ > 0 && ++sinceSlow_ >= config_.retryAfterFrames) tooSlow_ = 0;
  if (settle_ > 0) {
    --settle_;
    return false;
  }
  sumMs_ += ms;
  // Frames of 200 ms decide at the third one, with 600 ms summed.
  if (++frames_ < config_.window && (sumMs_ < config_.windowMs || frames_ < 3)) return false;
  const double mean = sumMs_ / frames_;
  sumMs_ = 0;
  frames_ = 0;
  const double before = scale_;
  if (mean > config_.slowMs && scale_ > floor()) {
    // The scale whose pixels would fit a frame in 90 % of the limit, on the
    // grid below it, and at least a step down.
    const double fit = scale_ * std::sqrt(0.9 * config_.slowMs / mean);
    const double below = std::ceil((scale_ - floor()) / config_.step - 1e-9) - 1;
    // From 2.25 with a mean of 50 ms, `fit` is about 1.51, so two steps remain: 1.5.
    const double steps = std::min(below, std::floor((fit - floor()) / config_.step + 1e-9));
    tooSlow_ = scale_;
    sinceSlow_ = 0;
    Set(floor() + std::max(0.0, steps) * config_.step);
  } else if (mean < config_.roomMs && scale_ < ceiling()) {
    const double up = Clamp(scale_ + config_.step);
    // Stops the scale from swinging back to one that just ran long.
    if (tooSlow_ == 0 || up < tooSlow_) Set(up);
  }
  return scale_ != before;
}

}  // namespace eng
