// The settings reader, as the program reads the file: any bytes in
// Kob-Delv.ini either load or count as unreadable, a stored password hash's
// cost is judged without running it, and rewriting the file with a new size
// carries its first line over byte for byte.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "catalog/settings.h"
#include "fuzz_folder.h"
#include "platform/files.h"

namespace {

QByteArray home;

// The first line as the reader splits lines: up to a carriage return or a
// line feed.
QByteArrayView firstLine(QByteArrayView bytes) {
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
        ++end;
    }
    return bytes.first(end);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    home = kob::fuzz::makeFuzzFolder();
    ::setenv("KOB_DELV_HOME", home.constData(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray path = home + "/Kob-Delv.ini";
    kob::fuzz::writeFuzzFile(path, reinterpret_cast<const char*>(data), size);
    kob::catalog::Settings settings;
    kob::catalog::WindowSize windowSize;
    const auto result = settings.LoadSettings(kob::catalog::LoadStage::StartUp,
                                              kob::catalog::kMainWindowDesignSize, windowSize);
    if (result != kob::catalog::LoadResult::Loaded) {
        return 0;
    }
    (void)settings.MasterPassword().costProblem();
    if (!settings.SaveSettingsKeepPassword({1234, 567})) {
        return 0;
    }
    QByteArray written;
    if (kob::platform::readWholeFile(kob::catalog::settingsFilePath(), written)) {
        std::fprintf(stderr, "the rewritten settings file cannot be read\n");
        std::abort();
    }
    const QByteArrayView before(data, static_cast<qsizetype>(size));
    if (firstLine(written) != firstLine(before)) {
        std::fprintf(stderr, "the first line was not carried over byte for byte\n");
        std::abort();
    }
    return 0;
}
