#pragma once
// A UI text: one or more lines of glyphs from a TrueType font in its rectangle.
#include "engine/reflect/EnumNames.hpp"
#include <string>

#include "engine/ui/Graphic.hpp"

namespace eng {

class Font;

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
  CG_OBJECT(Text)
 public:
  std::string text;   // UTF-8; '\n' breaks lines
  Ref<Font> font;     // null: the default font
  int fontSize = 14;  // pixel height of a line at canvas scale 1
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;

  void AppendDrawItems(CanvasBatchBuilder& b) const override;
};

}  // namespace eng

// Scene files may name the values.
CG_ENUM_NAMES(eng::TextAnchor, {"UpperLeft", eng::TextAnchor::UpperLeft}, {"UpperCenter", eng::TextAnchor::UpperCenter}, {"UpperRight", eng::TextAnchor::UpperRight}, {"MiddleLeft", eng::TextAnchor::MiddleLeft}, {"MiddleCenter", eng::TextAnchor::MiddleCenter}, {"MiddleRight", eng::TextAnchor::MiddleRight}, {"LowerLeft", eng::TextAnchor::LowerLeft}, {"LowerCenter", eng::TextAnchor::LowerCenter}, {"LowerRight", eng::TextAnchor::LowerRight});
