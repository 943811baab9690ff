/*
 * Counts set-up calls in one process-wide counter, which ResetForTests zeroes, and logs each of
 * them.
 */
#include "engine/platform/publisher/PublisherSdk.hpp"

#include "engine/runtime/Log.hpp"

namespace eng {

namespace {
int g_count = 0;
}

void PublisherSdk::Initialize() {
  ++g_count;
  Log::Info("Publisher SDK initialized");
}
int PublisherSdk::initializeCount() { return g_count; }
void PublisherSdk::ResetForTests() { g_count = 0; }

}  // namespace eng
