#pragma once
// A private folder for fuzz targets that must hand their input over as a
// file: in memory (/dev/shm) where there is one, as nothing here needs to
// reach a disk.

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace kob::fuzz {

inline QByteArray makeFuzzFolder() {
    for (const char* base : {"/dev/shm", "/tmp"}) {
        QByteArray pattern = QByteArray(base) + "/kob-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            return pattern;
        }
    }
    std::fprintf(stderr, "cannot create a folder for the fuzz input\n");
    std::abort();
}

// Gives the file exactly these bytes.
inline void writeFuzzFile(const QByteArray& path, const char* data, std::size_t size) {
    std::FILE* const file = std::fopen(path.constData(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.constData());
        std::abort();
    }
}

}  // namespace kob::fuzz
