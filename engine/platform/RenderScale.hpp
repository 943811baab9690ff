#pragma once
// The drawing resolution of the browser game's world: how many drawn pixels
// per CSS pixel. The renderer draws the cameras at this share of the device
// pixels and upscales them (text and UI keep full resolution), so a phone
// whose GPU cannot fill every device pixel still holds its frame rate. It starts
// at the device ratio under a cap on drawn pixels, steps down while frames
// run long (as far as the pixel count suggests at once: a frame's cost
// follows the pixels drawn) and back up a step at a time while they have
// room, never below one drawn pixel per
// CSS pixel (nor above the device ratio). Window and headless runs never use
// it: their screenshots stay deterministic.
namespace eng {

class RenderScale {
 public:
  struct Config {
    double maxPixels = 2.2e6;       // a phone-sized drawing buffer at most
    double step = 0.25;             // scales come in these steps (and the device ratio itself)
    double slowMs = 1000.0 / 40;    // frames averaging longer than this step down
    double roomMs = 1000.0 / 50;    // frames averaging shorter than this step up
    int window = 30;                // frames averaged per decision at most...
    double windowMs = 500;          // ...or fewer, once they add up to this (slow frames decide soon)
    int settleFrames = 5;           // frames ignored after a change (the resize itself costs)
    int retryAfterFrames = 900;     // a scale found too slow is tried again after this many
  };

  RenderScale() = default;
  explicit RenderScale(Config c) : config_(c) {}

  // A new screen (a resize, a rotation): the starting scale for it.
  void SetScreen(double cssWidth, double cssHeight, double deviceRatio);
  // A fixed scale (clamped to what the screen allows); 0 adapts again.
  void Pin(double scale);
  // One frame of `ms` milliseconds; true when the scale changed.
  bool Frame(double ms);

  double scale() const { return scale_; }
  bool pinned() const { return pin_ > 0; }
  double floor() const;    // the lowest scale for this screen
  // The highest: the device ratio, or the largest step under the pixel cap
  // (a pinned scale may go past the cap, up to the device ratio).
  double ceiling() const;

 private:
  double Clamp(double s) const;
  void Set(double s);

  Config config_;
  double cssWidth_ = 1, cssHeight_ = 1, ratio_ = 1;
  double scale_ = 1, pin_ = 0, cap_ = 1;
  double sumMs_ = 0;
  int frames_ = 0, settle_ = 0;
  double tooSlow_ = 0;  // the lowest scale that ran long, until retried
  int sinceSlow_ = 0;
};

}  // namespace eng
