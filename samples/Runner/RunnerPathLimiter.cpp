/*
 * Converts its world position into the path object's space once and logs it with two decimals;
 * path must be assigned by the first frame.
 */
#include "samples/Runner/RunnerPathLimiter.hpp"

#include <cstdio>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Transform.hpp"

CG_DEFINE_TYPE(RunnerPathLimiter, eng::Behaviour, "RunnerPathLimiter") { b.field("path", &RunnerPathLimiter::path); }

void RunnerPathLimiter::OnFirstFrame() {
  eng::Vector3 p = path->transform().InverseTransformPoint(transform().position());
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  eng::Log::Info(buf);
}
