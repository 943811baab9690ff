#include "engine/gl/FrameFences.hpp"

namespace eng::gl {

FrameFences::~FrameFences() {
#ifndef __EMSCRIPTEN__
  for (GLsync& f : fences_)
    if (f) glDeleteSync(f);
#endif
}

void FrameFences::EndFrame() {
#ifdef __EMSCRIPTEN__
  // The page's animation frames already bound what the browser queues, and
  // WebGL allows no client wait longer than zero: waiting here would only
  // warn at every frame.
  ++frames_;
#else
  // This slot holds the fence of the frame kFramesInFlight back.
  GLsync& slot = fences_[next_];
  if (slot) {
    // Flush on the first wait so the fence is sure to be reached; a lost
    // context would never signal, so give up after a few seconds.
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    for (int tries = 0; tries < 5; ++tries) {
      GLenum r = glClientWaitSync(slot, flags, GLuint64{1000000000});
      if (r != GL_TIMEOUT_EXPIRED) break;
      flags = 0;
    }
    glDeleteSync(slot);
  }
  slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  next_ = (next_ + 1) % kFramesInFlight;
  ++frames_;
#endif
}

}  // namespace eng::gl
