#pragma once
// Strict UTF-8 checking: no overlong forms, no surrogates, nothing past U+10FFFF.
#include <cstddef>
#include <optional>
#include <string_view>

namespace eng {

// Offset of the first byte that starts an invalid sequence, or nullopt.
std::optional<std::size_t> FindInvalidUtf8(std::string_view text);

}  // namespace eng
