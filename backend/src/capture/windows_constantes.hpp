#pragma once

#include <cstdint>

// Win32 values the Windows adapter decides with. Not for files that include
// <windows.h>, which defines some of these names as macros.
namespace quillax::capture {

inline constexpr std::uint32_t DWMWA_EXTENDED_FRAME_BOUNDS = 9;
inline constexpr std::uint32_t DWMWA_CLOAKED = 14;
inline constexpr std::uint32_t PW_RENDERFULLCONTENT = 2;
inline constexpr std::uint32_t BI_RGB = 0;
// Colour-table mode of GetDIBits: RGB colours.
inline constexpr std::uint32_t COULEURS_RGB = 0;

}  // namespace quillax::capture
