/*
 * Provides GL drawing with no window: one EGL context is made for the process, and each
 * HeadlessContext puts its own framebuffer on top of it. Create makes the context current and then
 * builds the framebuffer; Bind, Resize and ReadPixels rely on it still being current, while the
 * destructor makes it current itself. Because the GL state is shared, creating or destroying one
 * object changes the framebuffer binding for the others, so call Bind before drawing into a
 * particular one. WritePng uses no GL and stores pixels in the layout ReadPixels returns.
 */
#include "engine/platform/HeadlessContext.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <stb/stb_image_write.h>

#include <cstdio>

#include "engine/gl/Gl.hpp"
#include "engine/platform/ReadPixels.hpp"

namespace eng {

namespace {
// eglGetError also resets the stored error, so this must run straight after the failed call,
// before another EGL call replaces the code.
std::string EglErrorText(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
  return buf;
}
}  // namespace

namespace {

// One EGL display and context for the whole process, made on first use and
// never torn down: initialising EGL costs about a tenth of a second each time,
// and Mesa's terminate does not give back all it took.
struct SharedContext {
  EGLDisplay display = EGL_NO_DISPLAY;
  // Stays EGL_NO_CONTEXT unless every step of MakeShared succeeded; Create tests this field to
  // tell failure from success.
  EGLContext context = EGL_NO_CONTEXT;
  std::string error;
};

SharedContext MakeShared() {
  SharedContext s;
#ifdef __EMSCRIPTEN__
  // In the browser the page's canvas is the only GL there is.
  s.error = "headless OpenGL (EGL's surfaceless platform) is native-only";
  return s;
#else
  // An extension function, so it is looked up at run time instead of being linked.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    s.error = "EGL has no eglGetPlatformDisplayEXT";
    return s;
  }
  EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (dpy == EGL_NO_DISPLAY) {
    s.error = EglErrorText("eglGetPlatformDisplayEXT(surfaceless)");
    return s;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(dpy, &major, &minor)) {
    s.error = EglErrorText("eglInitialize");
    return s;
  }
  // The bound API decides which kind of context eglCreateContext makes; EGL's default is OpenGL
  // ES, which would not fit the core profile attributes below.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    s.error = EglErrorText("eglBindAPI(OpenGL)");
    return s;
  }
  const EGLint cfgAttrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig cfg = nullptr;
  EGLint n = 0;
  // Surfaceless contexts need no config on Mesa; take one when offered.
  if (!eglChooseConfig(dpy, cfgAttrs, &cfg, 1, &n) || n < 1) cfg = nullptr;
  const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                             EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, cfg, EGL_NO_CONTEXT, ctxAttrs);
  if (ctx == EGL_NO_CONTEXT) {
    s.error = EglErrorText("eglCreateContext(OpenGL 3.3 core)");
    return s;
  }
  s.display = dpy;
  s.context = ctx;
  return s;
#endif
}

SharedContext& Shared() {
  // Initialised once, on the first call. A failure is kept as well: later calls get the same error
  // text and EGL is not tried again.
  static SharedContext s = MakeShared();
  return s;
}

}  // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::Create(int width, int height, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<HeadlessContext> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (width <= 0 || height <= 0) return fail("framebuffer size must be positive");
  SharedContext& s = Shared();
  if (s.context == EGL_NO_CONTEXT) return fail(s.error);
  // With no surface there is no default framebuffer to draw to, so all drawing has to go into a
  // framebuffer object.
  if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context))
    return fail(EglErrorText("eglMakeCurrent(no surface)"));
  std::unique_ptr<HeadlessContext> h(new HeadlessContext());
  // Set before makeFramebuffer, because the destructor does nothing while display_ is null. If the
  // completeness check below fails, `h` is destroyed on return and its GL objects are freed.
  h->display_ = s.display;
  h->context_ = s.context;
  h->width_ = width;
  h->height_ = height;
  h->makeFramebuffer();
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("offscreen framebuffer is incomplete");
  return h;
}

// GL deletes names in the current context, hence the eglMakeCurrent before freeing. The shared
// context itself is left alive for other and later objects.
HeadlessContext::~HeadlessContext() {
  if (!display_) return;
  eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                 static_cast<EGLContext>(context_));
  freeFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Leaves the new framebuffer bound and the viewport covering it, so drawing can start without a
// Bind. Expects fbo_, color_ and depth_ to hold no live names, since they are overwritten.
void HeadlessContext::makeFramebuffer() {
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // One renderbuffer holds 24 bits of depth and 8 of stencil and serves both attachments.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  glViewport(0, 0, width_, height_);
}

void HeadlessContext::freeFramebuffer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroing the names makes a second call harmless and marks the object as having no framebuffer.
  fbo_ = color_ = depth_ = 0;
}

void HeadlessContext::Resize(int width, int height) {
  // A size that is not positive or has not changed is ignored, and the drawn content is kept. Any
  // other size discards the content, and the id from framebuffer() must be fetched again.
  if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
  freeFramebuffer();
  width_ = width;
  height_ = height;
  makeFramebuffer();
}

void HeadlessContext::Bind() {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

std::vector<uint8_t> HeadlessContext::ReadPixels() const { return ReadPixelsTopDown(fbo_, width_, height_); }

std::string HeadlessContext::rendererName() const {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString returns null on an error, and building a std::string from null is undefined, hence
  // the "?".
  return std::string(r ? r : "?") + " / " + (v ? v : "?");
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
  // The buffer must hold exactly four bytes per pixel, so a 2 x 3 image needs 24. The product is
  // taken in size_t so that large sizes do not overflow an int.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    if (error) *error = "bad image size";
    return false;
  }
  // Written beside the target and renamed, so a reader never sees half a file.
  std::string tmp = path + ".part";
  // The last argument is the distance between rows in bytes; width * 4 means rows without padding.
  if (!stbi_write_png(tmp.c_str(), width, height, 4, rgba.data(), width * 4)) {
    std::remove(tmp.c_str());
    if (error) *error = "cannot write '" + path + "'";
    return false;
  }
  // The temporary file shares the target's directory, so the rename stays within one file system.
  // On failure it is removed so that no ".part" file stays behind.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    if (error) *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace eng
