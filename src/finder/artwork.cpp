#include "artwork.h"

#include <string_view>

namespace kob::finder {
namespace {

// One letter per pixel; see colourIndex().
constexpr std::array<std::string_view, kArtworkSize> kDrawing{
    "ssssssssssssssss",  //
    "ssssssssssssssss",  //
    "sskkkkssssssssss",  //
    "skyyyykkssssssss",  //
    "skyyyyyykkkkkkss",  //
    "skywwwwwwwwwwyks",  //
    "skywyyyyykkkkyks",  //
    "skywyyyykwccwkks",  //
    "skywyyykwccccwks",  //
    "skywyyykcccccwks",  //
    "skywyyykcccccwks",  //
    "skyyyyyykcwwcksk",  //
    "skkkkkkkkkkkkogk",  //
    "ssssssssssssskgk",  //
    "ssssssssssssssko",  //
    "sssssssssssssssk",  //
};

std::uint8_t colourIndex(char letter) {
    switch (letter) {
        case 'k':
            return 0;  // black
        case 'o':
            return 3;  // olive
        case 's':
            return 7;  // silver: the background
        case 'g':
            return 8;  // grey
        case 'y':
            return 11;  // yellow
        case 'c':
            return 14;  // cyan
        default:
            return 15;  // white
    }
}

void appendLittleEndian(QByteArray& out, std::uint32_t value, int bytes) {
    for (int index = 0; index < bytes; ++index) {
        out.append(static_cast<char>((value >> (8 * index)) & 0xFF));
    }
}

}  // namespace

const std::array<std::uint32_t, 16>& artworkPalette() {
    static constexpr std::array<std::uint32_t, 16> kPalette{
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return kPalette;
}

const std::array<std::array<std::uint8_t, kArtworkSize>, kArtworkSize>& artworkPixels() {
    static const auto pixels = [] {
        std::array<std::array<std::uint8_t, kArtworkSize>, kArtworkSize> out{};
        for (std::size_t row = 0; row < out.size(); ++row) {
            for (std::size_t column = 0; column < out[row].size(); ++column) {
                out[row][column] = colourIndex(kDrawing[row][column]);
            }
        }
        return out;
    }();
    return pixels;
}

QByteArray artworkBitmapFile() {
    constexpr std::uint32_t kHeaderSize = 14 + 40;
    constexpr std::uint32_t kRowBytes = kToolboxBitmapWidth * 3;  // 48, a multiple of 4
    constexpr std::uint32_t kPixelBytes = kRowBytes * kToolboxBitmapHeight;
    QByteArray out;
    out.append("BM", 2);
    appendLittleEndian(out, kHeaderSize + kPixelBytes, 4);
    appendLittleEndian(out, 0, 4);  // reserved
    appendLittleEndian(out, kHeaderSize, 4);
    // The information header: size, width, height (positive: bottom row
    // first), one plane, 24 bits a pixel, no compression, no palette.
    appendLittleEndian(out, 40, 4);
    appendLittleEndian(out, kToolboxBitmapWidth, 4);
    appendLittleEndian(out, kToolboxBitmapHeight, 4);
    appendLittleEndian(out, 1, 2);
    appendLittleEndian(out, 24, 2);
    appendLittleEndian(out, 0, 4);
    appendLittleEndian(out, kPixelBytes, 4);
    appendLittleEndian(out, 3780, 4);  // 96 dots per inch, in dots per metre
    appendLittleEndian(out, 3780, 4);
    appendLittleEndian(out, 0, 4);  // colours used: no palette
    appendLittleEndian(out, 0, 4);
    // The picture's top row is background only: the toolbox's 15 rows leave it out.
    const auto& pixels = artworkPixels();
    constexpr auto kFirstRow = static_cast<std::size_t>(kArtworkSize - kToolboxBitmapHeight);
    for (std::size_t row = pixels.size(); row-- > kFirstRow;) {
        for (const std::uint8_t index : pixels[row]) {
            appendLittleEndian(out, artworkPalette()[index], 3);  // blue, green, red
        }
    }
    return out;
}

}  // namespace kob::finder
