#pragma once
// Fixed-point number text in the device's number format: the decimal
// separator of the current C++ locale, halves rounded away from zero.
#include <string>

namespace widgets {

// `decimals` digits after the separator ("F0", "F2").
std::string FormatFixed(float value, int decimals);

}  // namespace widgets
