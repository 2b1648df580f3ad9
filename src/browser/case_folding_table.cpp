/*
 * Builds, once per process, the case-folding data that the catalogue search needs from
 * QChar::toCaseFolded. Every Unicode scalar value is folded, and each one whose folding differs is
 * kept as a (folding, character) pair sorted by folding, so variantsOf() can collect everything
 * that folds to a given character with a binary search. The non-ASCII characters that fold into
 * ASCII are noted, and each byte's folding is stored for the ASCII and Windows-1252 readings.
 */
#include "case_folding_table.h"

#include <QChar>
#include <algorithm>

#include "platform/codepage.h"

namespace kob::browser {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

const CaseFoldingTable& CaseFoldingTable::instance() {
    static const CaseFoldingTable table;
    return table;
}

char32_t CaseFoldingTable::fold(char32_t c) {
    return QChar::toCaseFolded(c);
}

CaseFoldingTable::CaseFoldingTable() {
    // Runs up to 0x10FFFF inclusive; char32_t does not wrap at that bound, so the loop ends.
    // Surrogates are skipped because they are not scalar values.
    for (char32_t c = 0; c <= kLastCodePoint; ++c) {
        if (isSurrogate(c)) {
            continue;
        }
        const char32_t folded = fold(c);
        if (folded != c) {
            changed_.emplace_back(folded, c);
            if (c >= 0x80 && folded < 0x80) {
                nonAsciiToAscii_.push_back(c);
            }
        }
    }
    // Sorting by folding, then by character, keeps all characters with the same folding next to
    // one another and in increasing order.
    std::sort(changed_.begin(), changed_.end());

    for (char32_t byte = 0; byte < 256; ++byte) {
        // Bytes from 0x80 on are left unfolded in the ASCII reading, so none of them matches
        // folded ASCII text.
        asciiBytes_[byte] = byte < 0x80 ? fold(byte) : byte;
        windows1252Bytes_[byte] =
            fold(platform::windows1252Char(static_cast<unsigned char>(byte)).unicode());
    }
}

std::vector<char32_t> CaseFoldingTable::variantsOf(char32_t folded) const {
    std::vector<char32_t> variants;
    // The folding itself belongs to its own variants only when it is a valid scalar value that
    // folding leaves as it is.
    if (folded <= kLastCodePoint && !isSurrogate(folded) && fold(folded) == folded) {
        variants.push_back(folded);
    }
    // The smallest second value, 0, puts lower_bound on the first pair whose folding equals
    // `folded`.
    const auto first = std::lower_bound(changed_.begin(), changed_.end(),
                                        std::pair<char32_t, char32_t>(folded, 0));
    for (auto at = first; at != changed_.end() && at->first == folded; ++at) {
        variants.push_back(at->second);
    }
    // The folding itself is pushed ahead of its variants, so sorting again returns the whole list
    // in increasing order.
    std::sort(variants.begin(), variants.end());
    return variants;
}

}  // namespace kob::browser
