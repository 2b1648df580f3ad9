#include "utf8.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "codepage.h"
#include "processor.h"

namespace kob::platform {

Utf8Step decodeUtf8Step(const unsigned char* bytes, qsizetype size) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        return {lead, 1};
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return {};
    }
    if (size < length) {
        return {};
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = bytes[i];
        if ((next & 0xC0u) != 0x80u) {
            return {};
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {};
    }
    return {value, length};
}

void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

namespace {

bool isValidUtf8Scalar(const unsigned char* bytes, qsizetype size) {
    qsizetype at = 0;
    while (at < size) {
        // Catalogue text is mostly ASCII: skip it eight bytes at a time.
        while (at + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            if ((word & 0x8080808080808080ull) != 0) {
                break;
            }
            at += 8;
        }
        if (at >= size) {
            break;
        }
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        const Utf8Step step = decodeUtf8Step(bytes + at, size - at);
        if (step.length == 0) {
            return false;
        }
        at += step.length;
    }
    return true;
}

// The vector checks. Each byte is judged with the byte before it by three
// table look-ups (the high and low half of the previous byte, the high half
// of this one); each kind of error has a bit that all three tables set only
// for the pairs that show it, so the AND of the three is non-zero exactly
// where such an error is. Continuation bytes are then matched against the
// lead bytes two and three places back, and a block that ends inside a
// sequence is an error unless the next block goes on with it.
namespace tables {

constexpr char kTooShort = 1 << 0;      // lead byte or ASCII after a lead byte
constexpr char kTooLong = 1 << 1;       // continuation after ASCII
constexpr char kOverlong3 = 1 << 2;     // E0 80..9F
constexpr char kTooLarge = 1 << 3;      // F4 90..BF, F5..FF with 90..BF
constexpr char kSurrogate = 1 << 4;     // ED A0..BF
constexpr char kOverlong2 = 1 << 5;     // C0, C1
constexpr char kTooLarge1000 = 1 << 6;  // F5..FF with 80..8F
constexpr char kOverlong4 = 1 << 6;     // F0 80..8F
constexpr char kTwoContinuations = static_cast<char>(1 << 7);
constexpr char kCarry = kTooShort | kTooLong | kTwoContinuations;
constexpr char kLarge = kCarry | kTooLarge | kTooLarge1000;
constexpr char kContinuation = kTooLong | kOverlong2 | kTwoContinuations;

// By the high half of the previous byte.
constexpr std::array<char, 16> kByte1High = {kTooLong,
                                             kTooLong,
                                             kTooLong,
                                             kTooLong,
                                             kTooLong,
                                             kTooLong,
                                             kTooLong,
                                             kTooLong,
                                             kTwoContinuations,
                                             kTwoContinuations,
                                             kTwoContinuations,
                                             kTwoContinuations,
                                             kTooShort | kOverlong2,
                                             kTooShort,
                                             kTooShort | kOverlong3 | kSurrogate,
                                             kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
// By the low half of the previous byte.
constexpr std::array<char, 16> kByte1Low = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                            kCarry | kOverlong2,
                                            kCarry,
                                            kCarry,
                                            kCarry | kTooLarge,
                                            kLarge,
                                            kLarge,
                                            kLarge,
                                            kLarge,
                                            kLarge,
                                            kLarge,
                                            kLarge,
                                            kLarge,
                                            kLarge | kSurrogate,
                                            kLarge,
                                            kLarge};
// By the high half of the byte.
constexpr std::array<char, 16> kByte2High = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kContinuation | kOverlong3 | kTooLarge1000 | kOverlong4,
    kContinuation | kOverlong3 | kTooLarge,
    kContinuation | kSurrogate | kTooLarge,
    kContinuation | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort};

// Subtracted (saturating) from a block of `width` bytes: non-zero where a
// lead byte needs more bytes than the block has left.
template <std::size_t width>
constexpr std::array<char, width> incompleteLimits() {
    std::array<char, width> limits{};
    limits.fill(static_cast<char>(0xFF));
    limits[width - 3] = static_cast<char>(0xF0 - 1);
    limits[width - 2] = static_cast<char>(0xE0 - 1);
    limits[width - 1] = static_cast<char>(0xC0 - 1);
    return limits;
}
constexpr std::array<char, 32> kIncomplete = incompleteLimits<32>();
constexpr std::array<char, 64> kIncomplete64 = incompleteLimits<64>();

}  // namespace tables

namespace avx2 {

constexpr qsizetype kPrefetchAhead = 4096;

#define KOB_AVX2 __attribute__((target("avx2"), always_inline)) inline

struct Checker {
    __m256i error;
    __m256i previous;
    __m256i previousIncomplete;
};

KOB_AVX2 __m256i table16(const std::array<char, 16>& table) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

KOB_AVX2 __m256i highHalves(__m256i bytes) {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// For each byte of input, the byte `distance` places before it in the text.
template <int distance>
KOB_AVX2 __m256i before(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21),
                              16 - distance);
}

KOB_AVX2 void check(Checker& checker, __m256i input) {
    const __m256i previous1 = before<1>(input, checker.previous);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(table16(tables::kByte1High), highHalves(previous1)),
                         _mm256_shuffle_epi8(table16(tables::kByte1Low),
                                             _mm256_and_si256(previous1, _mm256_set1_epi8(0x0F)))),
        _mm256_shuffle_epi8(table16(tables::kByte2High), highHalves(input)));
    // Where a third or fourth byte of a sequence must be (high bit set).
    const __m256i third = _mm256_subs_epu8(before<2>(input, checker.previous),
                                           _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(before<3>(input, checker.previous),
                                            _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i mustContinue = _mm256_and_si256(_mm256_or_si256(third, fourth),
                                                  _mm256_set1_epi8(tables::kTwoContinuations));
    checker.error = _mm256_or_si256(checker.error, _mm256_xor_si256(mustContinue, special));
    checker.previousIncomplete = _mm256_subs_epu8(
        input, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables::kIncomplete.data())));
    checker.previous = input;
}

KOB_AVX2 bool failed(const Checker& checker) {
    return _mm256_testz_si256(checker.error, checker.error) == 0;
}

#undef KOB_AVX2

__attribute__((target("avx2"))) bool isValidUtf8(const unsigned char* bytes, qsizetype size) {
    Checker checker{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    qsizetype at = 0;
    for (; at + 64 <= size; at += 64) {
        // The check keeps up with memory easily; asking for the bytes a few
        // pages ahead keeps memory busy.
        _mm_prefetch(reinterpret_cast<const char*>(bytes + std::min(at + kPrefetchAhead, size - 1)),
                     _MM_HINT_T0);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32));
        if (_mm256_movemask_epi8(_mm256_or_si256(low, high)) == 0) {
            // All ASCII: right unless the block before ended inside a sequence.
            checker.error = _mm256_or_si256(checker.error, checker.previousIncomplete);
            checker.previousIncomplete = _mm256_setzero_si256();
            checker.previous = high;
        } else {
            check(checker, low);
            check(checker, high);
        }
        if (failed(checker)) {
            return false;  // a Windows-1252 volume usually shows it early
        }
    }
    for (; at < size; at += 32) {
        // The rest, padded with ASCII.
        alignas(32) unsigned char tail[32] = {};
        std::memcpy(tail, bytes + at, static_cast<std::size_t>(std::min<qsizetype>(32, size - at)));
        check(checker, _mm256_load_si256(reinterpret_cast<const __m256i*>(tail)));
    }
    checker.error = _mm256_or_si256(checker.error, checker.previousIncomplete);
    return !failed(checker);
}

}  // namespace avx2

// The same check 64 bytes at a time. The tables are looked up within each
// 16-byte lane, as with AVX2; only the bytes before each byte cross lanes.
namespace avx512 {

#define KOB_AVX512 __attribute__((target("avx512f,avx512bw"), always_inline)) inline

struct Checker {
    __m512i error;
    __m512i previous;
    __m512i previousIncomplete;
};

KOB_AVX512 __m512i table16(const std::array<char, 16>& table) {
    // The zero-masking forms: GCC 12 warns of the others' undefined start.
    return _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

KOB_AVX512 __m512i highHalves(__m512i bytes) {
    return _mm512_and_si512(_mm512_srli_epi16(bytes, 4), _mm512_set1_epi8(0x0F));
}

// For each byte of input, the byte `distance` places before it in the text:
// each lane is joined to the lane before it (the previous block's last lane
// for the first), then shifted.
template <int distance>
KOB_AVX512 __m512i before(__m512i input, __m512i previous) {
    return _mm512_alignr_epi8(input, _mm512_maskz_alignr_epi64(0xFF, input, previous, 6),
                              16 - distance);
}

KOB_AVX512 void check(Checker& checker, __m512i input) {
    const __m512i previous1 = before<1>(input, checker.previous);
    const __m512i special = _mm512_and_si512(
        _mm512_and_si512(_mm512_shuffle_epi8(table16(tables::kByte1High), highHalves(previous1)),
                         _mm512_shuffle_epi8(table16(tables::kByte1Low),
                                             _mm512_and_si512(previous1, _mm512_set1_epi8(0x0F)))),
        _mm512_shuffle_epi8(table16(tables::kByte2High), highHalves(input)));
    const __m512i third = _mm512_subs_epu8(before<2>(input, checker.previous),
                                           _mm512_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m512i fourth = _mm512_subs_epu8(before<3>(input, checker.previous),
                                            _mm512_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m512i mustContinue = _mm512_and_si512(_mm512_or_si512(third, fourth),
                                                  _mm512_set1_epi8(tables::kTwoContinuations));
    checker.error = _mm512_or_si512(checker.error, _mm512_xor_si512(mustContinue, special));
    checker.previousIncomplete =
        _mm512_subs_epu8(input, _mm512_loadu_si512(tables::kIncomplete64.data()));
    checker.previous = input;
}

KOB_AVX512 bool failed(const Checker& checker) {
    return _mm512_test_epi8_mask(checker.error, checker.error) != 0;
}

#undef KOB_AVX512

__attribute__((target("avx512f,avx512bw"))) bool isValidUtf8(const unsigned char* bytes,
                                                             qsizetype size) {
    Checker checker{_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512()};
    qsizetype at = 0;
    for (; at + 64 <= size; at += 64) {
        _mm_prefetch(
            reinterpret_cast<const char*>(bytes + std::min(at + avx2::kPrefetchAhead, size - 1)),
            _MM_HINT_T0);
        const __m512i block = _mm512_loadu_si512(bytes + at);
        if (_mm512_movepi8_mask(block) == 0) {
            // All ASCII: right unless the block before ended inside a sequence.
            checker.error = _mm512_or_si512(checker.error, checker.previousIncomplete);
            checker.previousIncomplete = _mm512_setzero_si512();
            checker.previous = block;
        } else {
            check(checker, block);
        }
        if (failed(checker)) {
            return false;
        }
    }
    if (at < size) {
        // The rest, padded with ASCII; the bytes past the end are not read.
        const __mmask64 rest = (std::uint64_t{1} << (size - at)) - 1;
        check(checker, _mm512_maskz_loadu_epi8(rest, bytes + at));
    }
    checker.error = _mm512_or_si512(checker.error, checker.previousIncomplete);
    return !failed(checker);
}

}  // namespace avx512

Utf8Check bestUtf8Check() {
    if (hasFullSpeedAvx512()) {
        return Utf8Check::Avx512;
    }
    return hasAvx2() ? Utf8Check::Avx2 : Utf8Check::Plain;
}

}  // namespace

bool canCheckUtf8With(Utf8Check check) {
    static const Utf8Check best = bestUtf8Check();
    return check <= best;
}

bool isValidUtf8TextWith(Utf8Check check, QByteArrayView text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    switch (check) {
        case Utf8Check::Avx512:
            return avx512::isValidUtf8(bytes, text.size());
        case Utf8Check::Avx2:
            return avx2::isValidUtf8(bytes, text.size());
        case Utf8Check::Plain:
            break;
    }
    return isValidUtf8Scalar(bytes, text.size());
}

bool isValidUtf8(QByteArrayView text) {
    static const Utf8Check best = bestUtf8Check();
    return isValidUtf8TextWith(best, text);
}

}  // namespace kob::platform
