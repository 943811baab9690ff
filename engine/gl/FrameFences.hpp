#pragma once
// Bounds the frames the GL driver may queue. Nothing else in a headless run
// waits for the driver (no swap, no read-back), so a threaded driver would
// keep accepting frames and their memory without end. One fence per frame;
// each frame waits for the one from kFramesInFlight frames back. The browser
// build only counts frames (its animation frames bound the queue).
#include "engine/gl/Gl.hpp"

namespace eng::gl {

class FrameFences {
 public:
  static constexpr int kFramesInFlight = 2;

  FrameFences() = default;
  ~FrameFences();  // the context must still be current
  FrameFences(const FrameFences&) = delete;
  FrameFences& operator=(const FrameFences&) = delete;

  // After a frame's commands: fences them, then waits until the GPU has
  // finished the frame kFramesInFlight frames back.
  void EndFrame();
  // Frames fenced so far (for tests).
  unsigned long frames() const { return frames_; }

 private:
#ifndef __EMSCRIPTEN__
  GLsync fences_[kFramesInFlight] = {};
  int next_ = 0;
#endif
  unsigned long frames_ = 0;
};

}  // namespace eng::gl
