#pragma once
// CG_ASSERT(cond): an internal invariant of the engine's own bookkeeping (never
// designer data, which is checked, logged and survived). On in debug and
// sanitizer builds, where a broken invariant is cheaper to see at its cause
// than as a crash later; off (the condition not evaluated) in release builds.
#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(CG_ASSERTS_ON)
#define CG_ASSERTS_ENABLED 1
#else
#define CG_ASSERTS_ENABLED 0
#endif

namespace eng::detail {
[[noreturn]] inline void AssertFailed(const char* file, int line, const char* cond) {
  std::fprintf(stderr, "%s:%d: internal check failed: %s\n", file, line, cond);
  std::fflush(stderr);
  std::abort();
}
}  // namespace eng::detail

#if CG_ASSERTS_ENABLED
#define CG_ASSERT(cond) ((cond) ? void(0) : ::eng::detail::AssertFailed(__FILE__, __LINE__, #cond))
#else
#define CG_ASSERT(cond) void(sizeof(!(cond)))
#endif
