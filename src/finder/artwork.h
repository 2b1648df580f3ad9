#pragma once
// The control's picture: 16 x 16 pixels in the 16 standard colours, a
// yellow folder under a magnifying glass. It is the control's image (all a
// form designer shows of it), its toolbox bitmap and the About box's icon.

#include <QByteArray>
#include <array>
#include <cstdint>

namespace kob::finder {

inline constexpr int kArtworkSize = 16;

// The 16 colours as 0xRRGGBB, in the standard order (black, dark red, dark
// green, olive, navy, purple, teal, silver, grey, red, green, yellow, blue,
// magenta, cyan, white).
const std::array<std::uint32_t, 16>& artworkPalette();

// The colour index of each pixel, row by row from the top.
const std::array<std::array<std::uint8_t, kArtworkSize>, kArtworkSize>& artworkPixels();

// The toolbox bitmap: what the library hands out as its bitmap resource
// 30000, a 24-bit bitmap file of 16 × 15 pixels (the picture without its top
// row, which is background only).
inline constexpr int kToolboxBitmapWidth = 16;
inline constexpr int kToolboxBitmapHeight = 15;
QByteArray artworkBitmapFile();

}  // namespace kob::finder
