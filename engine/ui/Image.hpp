#pragma once
// A UI image: a sprite (or plain colour) filling its rectangle, optionally
// drawn only in part (fill amount) horizontally, vertically or radially.
#include "engine/reflect/EnumNames.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

class Sprite;

class Image : public Graphic {
  CG_OBJECT(Image)
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  // fillOrigin values per method.
  enum OriginHorizontal { Left = 0, Right = 1 };
  enum OriginVertical { Bottom = 0, Top = 1 };
  enum Origin360 { Origin360Bottom = 0, Origin360Right = 1, Origin360Top = 2, Origin360Left = 3 };

  Ref<Sprite> sprite;  // null: a plain rectangle in `color`
  Type imageType = Type::Simple;  // ("type" names the component in scene files)
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // Share of the image drawn when the type is Filled; kept in [0, 1].
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float v);

  void AppendDrawItems(CanvasBatchBuilder& b) const override;

 private:
  float fillAmount_ = 1;
};

}  // namespace eng

// Scene files may name the values.
CG_ENUM_NAMES(eng::Image::Type, {"Simple", eng::Image::Type::Simple}, {"Sliced", eng::Image::Type::Sliced}, {"Tiled", eng::Image::Type::Tiled}, {"Filled", eng::Image::Type::Filled});
CG_ENUM_NAMES(eng::Image::FillMethod, {"Horizontal", eng::Image::FillMethod::Horizontal}, {"Vertical", eng::Image::FillMethod::Vertical}, {"Radial90", eng::Image::FillMethod::Radial90}, {"Radial180", eng::Image::FillMethod::Radial180}, {"Radial360", eng::Image::FillMethod::Radial360});
