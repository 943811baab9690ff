/*
 * Gives objects rising ids starting at 1 and clears an object's life token on destruction, so that
 * Refs read as null.
 */
#include "engine/identity/Object.hpp"

namespace eng {

namespace {
uint64_t g_nextId = 1;
}

Object::Object() : id_(g_nextId++) {}

Object::~Object() {
  if (token_) {
    token_->object = nullptr;
    // While Refs remain, the last one released deletes the token instead.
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
