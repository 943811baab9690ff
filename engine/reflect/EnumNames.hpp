#pragma once
// Names of an enumeration's values, for scene files and the component list.
// Declared beside the enumeration, so every reader of its fields sees them:
//   enum class Fit { Stretch = 0, Contain = 1 };
//   CG_ENUM_NAMES(Fit, {"Stretch", Fit::Stretch}, {"Contain", Fit::Contain});
// A field of a named enumeration reads a name or one of the listed numbers;
// anything else is an error that lists them. Bit-flag enumerations get no names.
#include <utility>

namespace eng {

template <class T>
struct EnumNames;

template <class T>
concept NamedEnum = requires { EnumNames<T>::values; };

}  // namespace eng

// At namespace scope (outside any namespace).
#define CG_ENUM_NAMES(Enum, ...)                                          \
  template <>                                                             \
  struct eng::EnumNames<Enum> {                                           \
    static constexpr const char* name = #Enum;                            \
    static constexpr std::pair<const char*, Enum> values[] = {__VA_ARGS__}; \
  }
