#pragma once
// CRC-32 (the common reflected 0xEDB88320 form), used to notice damaged files.
#include <cstdint>
#include <string_view>

namespace eng {

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace eng
