#pragma once
// What the tests know of the test control library: its identifiers and the
// dispatch identifiers of its members. The library itself is probe_control.cpp.
//
// Two libraries are built from it: kob_test_control declares itself
// unloadable; kob_test_control_pinned (KOB_TEST_CONTROL_PINNED) does not,
// as a library that links Qt types would not, and serves another class.

#include "platform/com/com_types.h"

namespace kob::testing::probe {

inline constexpr com::CLSID kClass{
    0xB0CDA48C, 0x1EED, 0x4567, {0x88, 0x48, 0x1B, 0x96, 0xC2, 0x71, 0x91, 0x3B}};
inline constexpr com::CLSID kPinnedClass{
    0x6C9BCA41, 0x45DF, 0x47D2, {0x95, 0x15, 0x25, 0xB3, 0x5D, 0x1A, 0x50, 0xD2}};
inline constexpr com::GUID kTypeLibrary{
    0x2196E668, 0x551F, 0x4FB7, {0xB9, 0x6B, 0x13, 0xAA, 0x50, 0x4C, 0x38, 0x21}};
inline constexpr com::IID kInterface{
    0xB5F455DA, 0xAF16, 0x41CF, {0x9F, 0x3F, 0x80, 0x72, 0xEF, 0x0D, 0x63, 0x99}};
inline constexpr com::IID kEvents{
    0x34B681B1, 0xF9FA, 0x4D2D, {0x90, 0x10, 0x72, 0x6F, 0x02, 0xB3, 0x12, 0xEC}};

inline constexpr const char16_t* kProgId = u"KobTest.Probe";
inline constexpr const char16_t* kPinnedProgId = u"KobTest.PinnedProbe";

// Members of the dispatch interface _Probe.
inline constexpr com::DISPID kCaption = 1;  // String property; notifies "Caption"
inline constexpr com::DISPID kCount = 2;    // Long property; refuses negative values
inline constexpr com::DISPID kEnabled = 3;  // Boolean property, True by default
// Decorate(ByRef text As String, ByRef number As Long): text becomes
// "[text]", number grows by one.
inline constexpr com::DISPID kDecorate = 4;
// Repeat(text As String, times As Integer) As String; E_INVALIDARG for a
// negative count.
inline constexpr com::DISPID kRepeat = 5;
// Read only: the objects of the library alive now (class factories included).
inline constexpr com::DISPID kLiveObjects = 6;

// The size of the control's image, which it keeps whatever it is asked.
inline constexpr int kImageWidth = 32;
inline constexpr int kImageHeight = 24;
inline constexpr unsigned kMiscStatus = 0x20591;
inline constexpr unsigned kToolboxBitmap = 30000;

}  // namespace kob::testing::probe
