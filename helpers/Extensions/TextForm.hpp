#pragma once
// The default text form of an element, for the printing extensions: text as
// it is, numbers as the standard stream writes them, an engine object by its
// name, a null pointer or reference as empty text.
#include <concepts>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/scene/Object.hpp"

namespace SorvelLibrary::Detail {

template <class T>
concept Streamable = requires(std::ostream& os, const T& v) { os << v; };

template <class T>
std::string TextForm(const T& v) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    if constexpr (std::is_pointer_v<T>) {
      if (!v) return {};
    }
    return std::string(std::string_view(v));
  } else if constexpr (std::is_pointer_v<T>) {
    return v ? TextForm(*v) : std::string();
  } else if constexpr (requires { *v.get(); }) {  // Ref<T>, smart pointers
    return v.get() ? TextForm(*v.get()) : std::string();
  } else if constexpr (std::is_base_of_v<eng::Object, T>) {
    return v.name();
  } else if constexpr (std::is_same_v<T, bool>) {
    return v ? "true" : "false";
  } else if constexpr (Streamable<T>) {
    std::ostringstream os;
    os << v;
    return os.str();
  } else {
    static_assert(Streamable<T>, "the element type has no text form (operator<<)");
  }
}

}  // namespace SorvelLibrary::Detail
