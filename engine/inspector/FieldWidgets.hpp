#pragma once
// Which control edits a stored field, chosen from what the field registry says
// it holds (its type name, enum names, range).
#include <string_view>

#include "engine/reflect/TypeInfo.hpp"

namespace eng::inspector {

enum class Widget {
  Toggle,     // bool
  Integer,    // intN, uintN
  Number,     // float, double
  Slider,     // a number with a range
  Vector,     // Vector2, Vector3, Quaternion, Rect, Bounds
  Colour,     // Color, with a picker
  Enum,       // a named enumeration, by name
  Text,       // string
  Reference,  // reference to T: an object's name, with a picker
  List,       // list of T, T[N]
  Raw,        // anything else, as JSON text
};

Widget WidgetFor(const FieldBase& f);
// The referenced type of a "reference to T" field; null otherwise.
const TypeInfo* ReferencedType(const FieldBase& f);
std::string_view WidgetName(Widget w);

}  // namespace eng::inspector
