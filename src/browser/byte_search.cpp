/*
 * Finds where a byte pattern may start, and the first or last line break, in a byte range, each
 * with SSE2, AVX2 and AVX-512 variants that must return the same results. Every variant follows
 * the same plan: compare whole blocks, turn the lanes that pass into a bit mask, and take its
 * lowest (or, scanning backwards, highest) set bit as the position. A byte-at-a-time loop or a
 * masked partial load finishes the tail that is shorter than a block. byteScans() picks one
 * variant set once, and containsBytes() checks each candidate it returns with a full comparison.
 */
#include "byte_search.h"

#include <immintrin.h>

#include <cstring>

#include "platform/processor.h"

namespace kob::browser {
namespace simd {
namespace {

// The scalar form of the vector tests, used on the tails; the byte reads match the vector loads,
// so it reads no further than they do.
bool isCandidate(const std::uint8_t* data, qsizetype p, const Probe& probe) {
    return probe.first.matches(data[p + probe.firstOffset]) &&
           probe.second.matches(data[p + probe.secondOffset]);
}

bool isLineBreak(std::uint8_t byte) {
    return byte == '\n' || byte == '\r';
}

char asChar(std::uint8_t byte) {
    return static_cast<char>(byte);
}

// Keeps the mask's bit pattern: a movemask with its top lane set gives a negative int, and the
// cast leaves the bits as they are.
std::uint32_t bitsOf(int movemask) {
    return static_cast<std::uint32_t>(movemask);
}

// The probe's masks and values spread over all 32 lanes, built once per call rather than once per
// block.
struct ProbeClassesAvx2 {
    __m256i firstMask;
    __m256i firstValue;
    __m256i secondMask;
    __m256i secondValue;
};

// 0xFF in each lane where a candidate starts.
__attribute__((target("avx2"), always_inline)) inline __m256i probeBlockAvx2(
    const std::uint8_t* first, const std::uint8_t* second, const ProbeClassesAvx2& classes) {
    // Unaligned loads: `first` and `second` are data shifted by the probe offsets, so no alignment
    // can be assumed.
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second));
    return _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_and_si256(a, classes.firstMask), classes.firstValue),
        _mm256_cmpeq_epi8(_mm256_and_si256(b, classes.secondMask), classes.secondValue));
}

__attribute__((target("avx2"), always_inline)) inline __m256i lineBreaksAvx2(
    const std::uint8_t* bytes) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    return _mm256_or_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8('\n')),
                           _mm256_cmpeq_epi8(block, _mm256_set1_epi8('\r')));
}

__attribute__((always_inline)) inline __m128i lineBreaksSse2(const std::uint8_t* bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')),
                        _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')));
}

}  // namespace

// Both loaded blocks start at the same p, shifted by the two offsets, so lane i of each belongs to
// candidate p + i.
qsizetype findCandidateSse2(const std::uint8_t* data, qsizetype from, qsizetype end,
                            const Probe& probe) {
    const __m128i firstMask = _mm_set1_epi8(asChar(probe.first.mask));
    const __m128i firstValue = _mm_set1_epi8(asChar(probe.first.value));
    const __m128i secondMask = _mm_set1_epi8(asChar(probe.second.mask));
    const __m128i secondValue = _mm_set1_epi8(asChar(probe.second.value));
    const std::uint8_t* first = data + probe.firstOffset;
    const std::uint8_t* second = data + probe.secondOffset;
    qsizetype p = from;
    // Runs while a whole 16-byte block lies before end; the candidates left over, fewer than 16,
    // go to the scalar loop.
    for (; p + 16 <= end; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + p));
        const __m128i hit =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(a, firstMask), firstValue),
                          _mm_cmpeq_epi8(_mm_and_si128(b, secondMask), secondValue));
        // Each passing lane puts 0xFF in `hit`; movemask takes each lane's top bit, so bit i is
        // set exactly when candidate p + i passes both tests.
        const std::uint32_t bits = bitsOf(_mm_movemask_epi8(hit));
        if (bits != 0) {
            // The lowest set bit is the earliest candidate: with bits 0b1000, position p + 3 is
            // returned.
            return p + __builtin_ctz(bits);
        }
    }
    for (; p < end; ++p) {
        if (isCandidate(data, p, probe)) {
            return p;
        }
    }
    // No position in [from, end) passes, including when from >= end.
    return -1;
}

__attribute__((target("avx2"))) qsizetype findCandidateAvx2(const std::uint8_t* data,
                                                            qsizetype from, qsizetype end,
                                                            const Probe& probe) {
    const ProbeClassesAvx2 classes{
        _mm256_set1_epi8(asChar(probe.first.mask)), _mm256_set1_epi8(asChar(probe.first.value)),
        _mm256_set1_epi8(asChar(probe.second.mask)), _mm256_set1_epi8(asChar(probe.second.value))};
    const std::uint8_t* first = data + probe.firstOffset;
    const std::uint8_t* second = data + probe.secondOffset;
    qsizetype p = from;
    // 64 bytes a round with one branch: candidates are rare.
    for (; p + 64 <= end; p += 64) {
        const __m256i low = probeBlockAvx2(first + p, second + p, classes);
        const __m256i high = probeBlockAvx2(first + p + 32, second + p + 32, classes);
        // testz of a value with itself is true only when every bit is zero, so a single test
        // covers both 32-byte halves.
        if (!_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) {
            // Lanes of `low` become bits 0 to 31 and lanes of `high` bits 32 to 63, so the lowest
            // set bit is still the earliest candidate.
            const std::uint64_t bits = bitsOf(_mm256_movemask_epi8(low)) |
                                       std::uint64_t{bitsOf(_mm256_movemask_epi8(high))} << 32;
            return p + __builtin_ctzll(bits);
        }
    }
    // At most one 32-byte block remains after the 64-byte rounds; fewer than 32 candidates then go
    // to the scalar loop.
    for (; p + 32 <= end; p += 32) {
        const std::uint32_t bits =
            bitsOf(_mm256_movemask_epi8(probeBlockAvx2(first + p, second + p, classes)));
        if (bits != 0) {
            return p + __builtin_ctz(bits);
        }
    }
    for (; p < end; ++p) {
        if (isCandidate(data, p, probe)) {
            return p;
        }
    }
    return -1;
}

// AVX-512BW supplies the byte compares into 64-bit masks and the masked byte loads that the code
// below uses.
#define KOB_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace {

// The lowest count bits set, count < 64.
std::uint64_t lowBits(qsizetype count) {
    // count must be below 64: shifting a 64-bit value by 64 is undefined. With count 5, (1 << 5) -
    // 1 = 0b11111.
    return (std::uint64_t{1} << count) - 1;
}

struct ProbeClassesAvx512 {
    __m512i firstMask;
    __m512i firstValue;
    __m512i secondMask;
    __m512i secondValue;
};

// A bit for each of the 64 places where a candidate starts.
KOB_AVX512 __attribute__((always_inline)) inline __mmask64 probeBlockAvx512(
    __m512i first, __m512i second, const ProbeClassesAvx512& classes) {
    // The second compare is masked by the first result, so a lane is set only when both bytes
    // pass, with no separate AND.
    const __mmask64 firstPasses =
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(first, classes.firstMask), classes.firstValue);
    return _mm512_mask_cmpeq_epi8_mask(firstPasses, _mm512_and_si512(second, classes.secondMask),
                                       classes.secondValue);
}

KOB_AVX512 __attribute__((always_inline)) inline __m512i loadAvx512(const std::uint8_t* bytes) {
    return _mm512_loadu_si512(bytes);
}

// The bytes of [bytes, bytes + count), count < 64, the others zero; the
// bytes left out are not read, so they may lie past the end of the data.
KOB_AVX512 __attribute__((always_inline)) inline __m512i loadPartAvx512(const std::uint8_t* bytes,
                                                                        qsizetype count) {
    // Masked-off lanes neither load nor fault, which lets the tail be read right up to end and no
    // further.
    return _mm512_maskz_loadu_epi8(lowBits(count), bytes);
}

KOB_AVX512 __attribute__((always_inline)) inline __mmask64 lineBreaksAvx512(__m512i block) {
    return _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8('\n')) |
           _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8('\r'));
}

}  // namespace

KOB_AVX512 qsizetype findCandidateAvx512(const std::uint8_t* data, qsizetype from, qsizetype end,
                                         const Probe& probe) {
    const ProbeClassesAvx512 classes{
        _mm512_set1_epi8(asChar(probe.first.mask)), _mm512_set1_epi8(asChar(probe.first.value)),
        _mm512_set1_epi8(asChar(probe.second.mask)), _mm512_set1_epi8(asChar(probe.second.value))};
    const std::uint8_t* first = data + probe.firstOffset;
    const std::uint8_t* second = data + probe.secondOffset;
    qsizetype p = from;
    // 128 bytes a round with one branch: candidates are rare.
    for (; p + 128 <= end; p += 128) {
        const __mmask64 low =
            probeBlockAvx512(loadAvx512(first + p), loadAvx512(second + p), classes);
        const __mmask64 high =
            probeBlockAvx512(loadAvx512(first + p + 64), loadAvx512(second + p + 64), classes);
        if ((low | high) != 0) {
            // `low` covers p to p + 63 and `high` p + 64 to p + 127, so `low` is checked first to
            // return the earliest candidate.
            return low != 0 ? p + __builtin_ctzll(low) : p + 64 + __builtin_ctzll(high);
        }
    }
    for (; p + 64 <= end; p += 64) {
        const __mmask64 bits =
            probeBlockAvx512(loadAvx512(first + p), loadAvx512(second + p), classes);
        if (bits != 0) {
            return p + __builtin_ctzll(bits);
        }
    }
    // Left with count = end - p, between 1 and 63, the masked load reads exactly the count
    // candidates still to test.
    if (p < end) {
        // Zeros past the end may pass the classes: only the places before it count.
        const qsizetype count = end - p;
        // A zero byte passes any class whose value is zero, such as mask 0x20, value 0, so the
        // unloaded lanes are cut away with lowBits(count).
        const __mmask64 bits = probeBlockAvx512(loadPartAvx512(first + p, count),
                                                loadPartAvx512(second + p, count), classes) &
                               lowBits(count);
        if (bits != 0) {
            return p + __builtin_ctzll(bits);
        }
    }
    return -1;
}

qsizetype findLineBreakSse2(const std::uint8_t* data, qsizetype from, qsizetype end) {
    qsizetype p = from;
    for (; p + 16 <= end; p += 16) {
        const std::uint32_t bits = bitsOf(_mm_movemask_epi8(lineBreaksSse2(data + p)));
        if (bits != 0) {
            return p + __builtin_ctz(bits);
        }
    }
    // After the block loop the scan stops at end when no line break is found, which is the "not
    // found" result of FindLineBreak.
    while (p < end && !isLineBreak(data[p])) {
        ++p;
    }
    return p;
}

__attribute__((target("avx2"))) qsizetype findLineBreakAvx2(const std::uint8_t* data,
                                                            qsizetype from, qsizetype end) {
    qsizetype p = from;
    for (; p + 32 <= end; p += 32) {
        const std::uint32_t bits = bitsOf(_mm256_movemask_epi8(lineBreaksAvx2(data + p)));
        if (bits != 0) {
            return p + __builtin_ctz(bits);
        }
    }
    while (p < end && !isLineBreak(data[p])) {
        ++p;
    }
    return p;
}

KOB_AVX512 qsizetype findLineBreakAvx512(const std::uint8_t* data, qsizetype from, qsizetype end) {
    qsizetype p = from;
    for (; p + 64 <= end; p += 64) {
        const __mmask64 bits = lineBreaksAvx512(loadAvx512(data + p));
        if (bits != 0) {
            return p + __builtin_ctzll(bits);
        }
    }
    if (p < end) {
        // The masked-off lanes are zero, never a line break, so this mask needs no trimming to
        // count places.
        const __mmask64 bits = lineBreaksAvx512(loadPartAvx512(data + p, end - p));
        if (bits != 0) {
            return p + __builtin_ctzll(bits);
        }
    }
    return end;
}

qsizetype findLastLineBreakSse2(const std::uint8_t* data, qsizetype from, qsizetype end) {
    qsizetype p = end;
    // Scans backwards from end in whole blocks ending at p, while a block still starts at or after
    // from.
    for (; p - 16 >= from; p -= 16) {
        const std::uint32_t bits = bitsOf(_mm_movemask_epi8(lineBreaksSse2(data + p - 16)));
        if (bits != 0) {
            // The movemask fills only the low 16 bits, so 31 - clz gives the highest lane, the
            // last break. With bits 0x0100, clz is 23 and the result is p - 16 + 8.
            return p - 16 + 31 - __builtin_clz(bits);
        }
    }
    // The remaining bytes, fewer than 16, lie in [from, p) and are checked from the back.
    while (p > from) {
        if (isLineBreak(data[--p])) {
            return p;
        }
    }
    return -1;
}

__attribute__((target("avx2"))) qsizetype findLastLineBreakAvx2(const std::uint8_t* data,
                                                                qsizetype from, qsizetype end) {
    qsizetype p = end;
    for (; p - 32 >= from; p -= 32) {
        const std::uint32_t bits = bitsOf(_mm256_movemask_epi8(lineBreaksAvx2(data + p - 32)));
        if (bits != 0) {
            return p - 32 + 31 - __builtin_clz(bits);
        }
    }
    while (p > from) {
        if (isLineBreak(data[--p])) {
            return p;
        }
    }
    return -1;
}

KOB_AVX512 qsizetype findLastLineBreakAvx512(const std::uint8_t* data, qsizetype from,
                                             qsizetype end) {
    qsizetype p = end;
    for (; p - 64 >= from; p -= 64) {
        const __mmask64 bits = lineBreaksAvx512(loadAvx512(data + p - 64));
        if (bits != 0) {
            return p - 64 + 63 - __builtin_clzll(bits);
        }
    }
    if (p > from) {
        // The last part is [from, p), shorter than 64 bytes, loaded from `from` so that lane i
        // stands for from + i.
        const __mmask64 bits = lineBreaksAvx512(loadPartAvx512(data + from, p - from));
        if (bits != 0) {
            // Lanes at and after p - from load as zero, so the highest set bit is the last real
            // break.
            return from + 63 - __builtin_clzll(bits);
        }
    }
    return -1;
}

#undef KOB_AVX512

}  // namespace simd

namespace {

// The widest variant that the processor runs is chosen; SSE2 needs no check because it is the
// fallback.
ByteScans widestScans() {
    if (platform::hasFullSpeedAvx512()) {
        return {simd::findCandidateAvx512, simd::findLineBreakAvx512,
                simd::findLastLineBreakAvx512};
    }
    if (platform::hasAvx2()) {
        return {simd::findCandidateAvx2, simd::findLineBreakAvx2, simd::findLastLineBreakAvx2};
    }
    return {simd::findCandidateSse2, simd::findLineBreakSse2, simd::findLastLineBreakSse2};
}

}  // namespace

const ByteScans& byteScans() {
    // A function-local static is initialised once, on the first call, even when several threads
    // call at the same time; later calls only return the table.
    static const ByteScans chosen = widestScans();
    return chosen;
}

bool containsBytes(const std::uint8_t* data, qsizetype size, const std::uint8_t* sequence,
                   qsizetype length) {
    if (length == 0) {
        return true;
    }
    // The probe tests the pattern's first and last bytes exactly, so each candidate only needs a
    // memcmp to confirm the bytes in between.
    const Probe probe{0, ByteClass::exactly(sequence[0]), length - 1,
                      ByteClass::exactly(sequence[length - 1])};
    // Positions at or past end would run the pattern past size. With size 10 and length 3, end is
    // 8 and the last byte read is 7 + 2 = 9. When length exceeds size, end is 0 or less and the
    // loop never runs.
    const qsizetype end = size - length + 1;
    for (qsizetype at = 0; at < end;) {
        const qsizetype candidate = byteScans().findCandidate(data, at, end, probe);
        if (candidate < 0) {
            return false;
        }
        if (std::memcmp(data + candidate, sequence, static_cast<std::size_t>(length)) == 0) {
            return true;
        }
        // Resuming one past a rejected candidate keeps overlapping occurrences in view.
        at = candidate + 1;
    }
    return false;
}

}  // namespace kob::browser
