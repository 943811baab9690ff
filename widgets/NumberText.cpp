#include "widgets/NumberText.hpp"

#include <cmath>
#include <cstdio>
#include <locale>

namespace widgets {

std::string FormatFixed(float value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  // The exact decimal expansion of the float (it has at most ~150 digits after
  // the point; 60 settle every tie that can occur here), then decimal rounding,
  // so 0.125 gives 0.13 and 12.5 gives 13, as a person would round.
  char buf[512];
  const double v = std::fabs(static_cast<double>(value));
  std::snprintf(buf, sizeof buf, "%.*f", decimals + 60, v);
  std::string s(buf);
  const size_t point = s.find('.');
  std::string whole = s.substr(0, point), frac = s.substr(point + 1);
  const bool up = frac[static_cast<size_t>(decimals)] >= '5';
  frac.resize(static_cast<size_t>(decimals));
  std::string digits = whole + frac;
  if (up) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
    if (i < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[static_cast<size_t>(i)];
  }
  std::string out = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  if (decimals > 0) {
    out += std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    out += digits.substr(digits.size() - static_cast<size_t>(decimals));
  }
  const bool zero = out.find_first_not_of("0.,") == std::string::npos;
  if (std::signbit(value) && !zero) out.insert(out.begin(), '-');
  return out;
}

}  // namespace widgets
