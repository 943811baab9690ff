/*
 * Picks the control for a field from its type name, range and enum names. The tests run in order
 * and the first match wins; a name that matches none is edited as raw text. The type behind a
 * reference field is found by cutting the same prefix that marks it as a reference.
 */
#include "engine/inspector/FieldWidgets.hpp"

#include <string>

namespace eng::inspector {

namespace {
bool StartsWith(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }
}  // namespace

Widget WidgetFor(const FieldBase& f) {
  const std::string t = f.typeName();
  if (t == "bool") return Widget::Toggle;
  if (t == "float" || t == "double") return f.display().hasRange ? Widget::Slider : Widget::Number;
  // The second test turns away names that merely begin like an integer: "int32" has only the
  // allowed letters and digits, "interval" does not.
  if ((StartsWith(t, "int") || StartsWith(t, "uint")) && t.find_first_not_of("uint0123456789") == std::string::npos)
    return f.display().hasRange ? Widget::Slider : Widget::Integer;
  if (t == "Vector2" || t == "Vector3" || t == "Quaternion" || t == "Rect" || t == "Bounds") return Widget::Vector;
  if (t == "Color") return Widget::Colour;
  // An enumeration without registered names has nothing to list, so it falls through to the later
  // tests.
  if (StartsWith(t, "enum ") && !f.enumValues().empty()) return Widget::Enum;
  if (t == "string") return Widget::Text;
  if (StartsWith(t, "reference to ")) return Widget::Reference;
  if (StartsWith(t, "list of ") || (!t.empty() && t.back() == ']')) return Widget::List;
  return Widget::Raw;
}

const TypeInfo* ReferencedType(const FieldBase& f) {
  // The prefix is 13 characters long, so "reference to Camera" looks up "Camera".
  const std::string t = f.typeName();
  return StartsWith(t, "reference to ") ? TypeInfo::Find(t.substr(13)) : nullptr;
}

std::string_view WidgetName(Widget w) {
  switch (w) {
    case Widget::Toggle: return "toggle";
    case Widget::Integer: return "integer";
    case Widget::Number: return "number";
    case Widget::Slider: return "slider";
    case Widget::Vector: return "vector";
    case Widget::Colour: return "colour";
    case Widget::Enum: return "enum";
    case Widget::Text: return "text";
    case Widget::Reference: return "reference";
    case Widget::List: return "list";
    case Widget::Raw: return "raw";
  }
  // Reached only by a value outside the enumeration.
  return "raw";
}

}  // namespace eng::inspector
