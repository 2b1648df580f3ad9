// The mount table and the drive override: any mountinfo text and any
// KOB_DELV_DRIVES value give a drive table of distinct letters from C: to Z:
// in order, C: first when it comes from the mount table.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "fuzz_folder.h"
#include "platform/drives.h"

namespace {

// Each input is written as a mountinfo file in the folder made once by LLVMFuzzerInitialize, read
// back with readMountTable and turned into drives with default probes. The same bytes, as UTF-8
// text, also go to drivesFromOverride with a root resolver. Both tables must pass checkLetters,
// and the program aborts on any broken rule, which is how the fuzzer reports a finding.
QByteArray folder;

// Each letter must be greater than the one before, which rules out both disorder and duplicates.
// Because previous starts at 0, the first letter is only checked against C..Z. For example, C, D,
// F passes, while C, C fails because 'C' <= 'C'.
void checkLetters(const kob::platform::DriveTable& drives) {
    char16_t previous = 0;
    for (const kob::platform::Drive& drive : drives) {
        const char16_t letter = drive.letter.unicode();
        if (letter < u'C' || letter > u'Z' || letter <= previous) {
            std::fprintf(stderr, "drive letters out of order or out of range\n");
            std::abort();
        }
        previous = letter;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = kob::fuzz::makeFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(data);
    const QByteArray path = folder + "/mountinfo";
    kob::fuzz::writeFuzzFile(path, text, size);
    // The error is never looked at, so even a failed read must still yield a table that starts
    // with C:.
    std::error_code error;
    const auto mounts = kob::platform::readMountTable(QString::fromUtf8(path), error);
    const kob::platform::DriveTable fromMounts =
        kob::platform::drivesFromMounts(mounts, kob::platform::DriveProbes{});
    if (fromMounts.empty() || fromMounts.front().letter != u'C') {
        std::fprintf(stderr, "the mount table gave no C:\n");
        std::abort();
    }
    checkLetters(fromMounts);

    const kob::platform::DriveTable fromOverride =
        kob::platform::drivesFromOverride(QString::fromUtf8(text, static_cast<qsizetype>(size)),
                                          [](const QByteArray& root) -> std::optional<QByteArray> {
                                              // Any root holding "gone" resolves to nothing, so
                                              // inputs can reach the case of a vanished root.
                                              // Every other root resolves to itself.
                                              if (root.contains("gone")) {
                                                  return std::nullopt;
                                              }
                                              return root;
                                          });
    checkLetters(fromOverride);
    for (const kob::platform::Drive& drive : fromOverride) {
        // Only the override's roots are checked for an opening slash.
        if (!drive.root.startsWith('/')) {
            std::fprintf(stderr, "a drive root that is not absolute\n");
            std::abort();
        }
    }
    return 0;
}
