#pragma once
// The byte scans under the catalogue search, vectorised: AVX-512 or AVX2
// where the processor has them (platform/processor.h), chosen once at run
// time, SSE2 otherwise.

#include <QtGlobal>
#include <cstdint>

namespace kob::browser {

// A test a byte passes when (byte & mask) == value. A set of bytes that
// differ in one bit only (an ASCII letter and its capital) is matched exactly;
// any other set by the smallest such test that holds them all, a superset.
struct ByteClass {
    std::uint8_t mask = 0xFF;
    std::uint8_t value = 0;

    bool matches(std::uint8_t byte) const { return (byte & mask) == value; }
    static ByteClass exactly(std::uint8_t byte) { return {0xFF, byte}; }
};

// A cheap filter for where a byte pattern may start: position p is a
// candidate when the byte at p + firstOffset passes `first` and the byte at
// p + secondOffset passes `second`.
struct Probe {
    qsizetype firstOffset = 0;
    ByteClass first;
    qsizetype secondOffset = 0;
    ByteClass second;
};

// The first candidate p with from <= p < end, or -1. Reads bytes up to
// end - 1 + the larger offset, which the caller keeps inside the data.
using FindCandidate = qsizetype (*)(const std::uint8_t* data, qsizetype from, qsizetype end,
                                    const Probe& probe);
// The first carriage return or line feed in [from, end), or end.
using FindLineBreak = qsizetype (*)(const std::uint8_t* data, qsizetype from, qsizetype end);
// The last carriage return or line feed in [from, end), or -1.
using FindLastLineBreak = qsizetype (*)(const std::uint8_t* data, qsizetype from, qsizetype end);

// The scans in the widest implementation the processor runs, chosen once; a
// caller in a hot loop keeps the table and calls through it.
struct ByteScans {
    FindCandidate findCandidate;
    FindLineBreak findLineBreak;
    FindLastLineBreak findLastLineBreak;
};
const ByteScans& byteScans();

// Whether the sequence occurs in data.
bool containsBytes(const std::uint8_t* data, qsizetype size, const std::uint8_t* sequence,
                   qsizetype length);

// Each implementation, for tests that compare them with plain loops.
namespace simd {
qsizetype findCandidateSse2(const std::uint8_t* data, qsizetype from, qsizetype end,
                            const Probe& probe);
qsizetype findCandidateAvx2(const std::uint8_t* data, qsizetype from, qsizetype end,
                            const Probe& probe);
qsizetype findLineBreakSse2(const std::uint8_t* data, qsizetype from, qsizetype end);
qsizetype findLineBreakAvx2(const std::uint8_t* data, qsizetype from, qsizetype end);
qsizetype findLastLineBreakSse2(const std::uint8_t* data, qsizetype from, qsizetype end);
qsizetype findLastLineBreakAvx2(const std::uint8_t* data, qsizetype from, qsizetype end);
qsizetype findCandidateAvx512(const std::uint8_t* data, qsizetype from, qsizetype end,
                              const Probe& probe);
qsizetype findLineBreakAvx512(const std::uint8_t* data, qsizetype from, qsizetype end);
qsizetype findLastLineBreakAvx512(const std::uint8_t* data, qsizetype from, qsizetype end);
}  // namespace simd

}  // namespace kob::browser
