#pragma once
// Names the coloring scene's data shares with its behaviours.
namespace coloring {

inline constexpr const char* kTagGrey = "Uncolor";   // root of the grey layer
inline constexpr const char* kTagColor = "Color";    // root of a colour layer
inline constexpr const char* kTagColor2 = "Color2";  // layer drawn outside masks
inline constexpr const char* kTagEffect = "Effect";
inline constexpr const char* kTagTrigger = "Trigger";  // the mask circle's collider
inline constexpr const char* kLayerColor = "5";
inline constexpr const char* kLayerGrey = "6";
inline constexpr const char* kFadeAmount = "_FadeAmount";
inline constexpr const char* kCanClose = "CanClose";

}  // namespace coloring
