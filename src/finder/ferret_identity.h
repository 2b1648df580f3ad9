#pragma once
// What both deliverables know of the Ferret control: its identifiers, its
// programmatic identifier and the dispatch identifiers of its members. The
// identifiers never change from build to build: a host keeps the class's
// identifier with the windows it saves.

#include <cstdint>

#include "platform/com/com_types.h"

namespace kob::finder::ferret {

inline constexpr com::GUID kTypeLibrary{
    0x36D8174B, 0xC9DF, 0x4AAD, {0xA1, 0xEC, 0xF0, 0xDD, 0x9C, 0xFF, 0x74, 0x8E}};
inline constexpr com::CLSID kClass{
    0x0D502749, 0x4D64, 0x4670, {0x87, 0x54, 0xA9, 0xA8, 0x38, 0xFC, 0x42, 0x23}};
inline constexpr com::IID kInterface{// _Ferret
                                     0xE29F907C,
                                     0xCD8B,
                                     0x4342,
                                     {0xA1, 0xEA, 0xB9, 0xC8, 0x95, 0xB1, 0x6B, 0xC6}};
inline constexpr com::IID kEvents{// __Ferret
                                  0x8E47FCC6,
                                  0x8145,
                                  0x4D59,
                                  {0xBF, 0x83, 0x81, 0xA6, 0x6E, 0x40, 0xE8, 0x63}};

inline constexpr const char16_t* kProgId = u"Project1.Ferret";
inline constexpr std::uint16_t kMajorVersion = 2;
inline constexpr std::uint16_t kMinorVersion = 0;
inline constexpr com::LCID kLocale = 1033;
// Recompose on resize, cannot link inside, inside-out, activate when
// visible, invisible at run time, set client site first.
inline constexpr std::uint32_t kMiscStatus = 0x20591;
inline constexpr std::uint32_t kToolboxBitmap = 30000;

// The control keeps the size of its image: 345 x 360 twips, at 15 twips to
// the pixel.
inline constexpr int kWidthTwips = 345;
inline constexpr int kHeightTwips = 360;
inline constexpr int kTwipsPerPixel = 15;

// Members of _Ferret. Counts and indices are 32-bit (VT_I4); a caller that
// passes a 16-bit one is converted.
namespace dispid {
inline constexpr com::DISPID kSearchFlag = 0x40030000;      // Integer variable
inline constexpr com::DISPID kSearchingInDir = 0x40030001;  // String variable
inline constexpr com::DISPID kFilename = 0x68030011;
inline constexpr com::DISPID kFileList = 0x68030010;
inline constexpr com::DISPID kFileListCount = 0x6803000F;
inline constexpr com::DISPID kFileListIndex = 0x6803000E;
inline constexpr com::DISPID kFilePath = 0x6803000D;
inline constexpr com::DISPID kFilePattern = 0x6803000C;
inline constexpr com::DISPID kDriveList = 0x6803000B;
inline constexpr com::DISPID kFolderList = 0x6803000A;
inline constexpr com::DISPID kFolderListCount = 0x68030009;
inline constexpr com::DISPID kFolderListIndex = 0x68030008;
inline constexpr com::DISPID kFolderPath = 0x68030007;
inline constexpr com::DISPID kList = 0x68030006;
inline constexpr com::DISPID kListCount = 0x68030005;
inline constexpr com::DISPID kListIndex = 0x68030004;
inline constexpr com::DISPID kSorted = 0x68030003;
inline constexpr com::DISPID kClear = 0x60030012;
inline constexpr com::DISPID kDriveListCount = 0x68030002;
inline constexpr com::DISPID kDriveListIndex = 0x68030001;
inline constexpr com::DISPID kSearch = 0x60030016;
inline constexpr com::DISPID kResetSearch = 0x60030018;
inline constexpr com::DISPID kDrive = 0x68030000;
inline constexpr com::DISPID kDriveLatterOnly = 0x6003001B;
inline constexpr com::DISPID kShowAbout = com::DISPID_ABOUTBOX;
}  // namespace dispid

}  // namespace kob::finder::ferret
