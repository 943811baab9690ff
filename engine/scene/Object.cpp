/*
 * Gives each object an id counted up from 1 and, on first request, a life token that can outlast
 * it.
 */
#include "engine/scene/Object.hpp"

#include "engine/reflect/Reflect.hpp"

namespace eng {

namespace {
uint64_t g_nextId = 1;
}

CG_DEFINE_TYPE(Object, void, "Object") {}

Object::Object() : id_(g_nextId++) {}

Object::~Object() {
  if (token_) {
    // Holders of the token see null from here on; it is freed here only when none remain.
    token_->object = nullptr;
    if (token_->refs == 0) delete token_;
  }
}

LifeToken* Object::lifeToken() {
  if (!token_) token_ = new LifeToken{this, 0};
  return token_;
}

std::string Object::ToString() const {
  std::string t = type().name();
  // Only the part after the last :: is kept, so a type a::B on an object named Door prints Door
  // (B).
  auto p = t.rfind("::");
  if (p != std::string::npos) t = t.substr(p + 2);
  return name_ + " (" + t + ")";
}

void ThrowMissingReference(const char* typeName) {
  throw MissingReferenceError(std::string("MissingReferenceException: the reference of type '") + typeName +
                              "' is not set or its object has been destroyed.");
}

}  // namespace eng
