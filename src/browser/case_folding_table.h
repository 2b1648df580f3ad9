#pragma once
// Unicode simple case folding exactly as Qt's tables define it
// (QChar::toCaseFolded), gathered once into the forms the catalogue search
// needs: which characters fold to a given one, and per-byte foldings for the
// two volume encodings. No table here is written by hand; all come from Qt.

#include <array>
#include <utility>
#include <vector>

namespace kob::browser {

class CaseFoldingTable {
public:
    // Built on first use (about a million look-ups, once per process) and
    // shared by every search; safe to call from any thread.
    static const CaseFoldingTable& instance();

    static char32_t fold(char32_t c);

    // Every Unicode scalar value whose folding is `folded`, in increasing
    // order: empty when nothing folds to it.
    std::vector<char32_t> variantsOf(char32_t folded) const;

    // The characters above ASCII that fold to an ASCII character (under Qt's
    // tables, the Kelvin sign to k and the long s to s): the only way a
    // non-ASCII character can match ASCII search text.
    const std::vector<char32_t>& nonAsciiFoldingToAscii() const { return nonAsciiToAscii_; }

    // The folding of each byte read as one ASCII character; bytes from 0x80
    // on stand for themselves. In UTF-8 such a byte is part of a longer
    // character, so it never equals folded ASCII text.
    const std::array<char32_t, 256>& asciiByteFolding() const { return asciiBytes_; }
    // The folding of the Windows-1252 character of each byte.
    const std::array<char32_t, 256>& windows1252ByteFolding() const { return windows1252Bytes_; }

private:
    CaseFoldingTable();

    // (folding, character) for every character that folding changes, sorted.
    std::vector<std::pair<char32_t, char32_t>> changed_;
    std::vector<char32_t> nonAsciiToAscii_;
    std::array<char32_t, 256> asciiBytes_{};
    std::array<char32_t, 256> windows1252Bytes_{};
};

}  // namespace kob::browser
