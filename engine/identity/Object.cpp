/*
 * Hands out object ids and manages the life token that Refs test. Whichever goes last frees the
 * token: the object here, or the final Ref in release().
 */
#include "engine/identity/Object.hpp"

#include <atomic>
#include <utility>

namespace eng {

namespace {
std::atomic<uint64_t> g_nextId{1};
thread_local uint64_t t_nextId = 0;  // 0: take the next free id
}  // namespace

// The exchange puts 0 back, so a named id serves one object.
Object::Object() : id_(t_nextId ? std::exchange(t_nextId, 0) : g_nextId.fetch_add(1, std::memory_order_relaxed)) {}

// Returns the block's first id: at 10, a count of 3 reserves 10 to 12.
uint64_t Object::ReserveIds(uint64_t count) { return g_nextId.fetch_add(count, std::memory_order_relaxed); }
void Object::UseIdForNextObject(uint64_t id) { t_nextId = id; }

Object::~Object() {
  if (token_) {
    token_->object = nullptr;
    if (token_->refs == 0) delete token_;
  }
}

LifeToken* Object::makeLifeToken() {
  token_ = new LifeToken{this, 0};
  return token_;
}

Object* Object::referenceAs(const TypeInfo&, std::string&) { return nullptr; }

void ThrowMissingReference(const char* typeName) {
  throw MissingReferenceError(std::string("MissingReferenceException: the reference of type '") + typeName +
                              "' is not set or its object has been destroyed.");
}

}  // namespace eng
