#pragma once
// Lists one open folder into a FolderContents (see folder_reader.h): every
// name in its Windows form, the files and the folder entries each in name
// order ignoring case. The room it lists in is kept from one folder to the
// next, so a walk allocates little per folder; one listing serves one thread.

#include <sys/types.h>

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "folder_reader.h"
#include "platform/com/com_types.h"
#include "platform/file_backend.h"

namespace kob::finder {

class FolderListing {
public:
    // Reads the open folder at a POSIX path whose device is known into out;
    // kPathNotFound when it cannot be listed.
    com::HRESULT read(const platform::Descriptor& open, const QByteArray& posix, dev_t device,
                      FolderContents& out);

    // Where a listed name goes in name order. A plain name (plain bytes only)
    // compares without Qt's case folding tables: first by its first eight
    // characters folded, packed into one number (the first one highest, zeros
    // after a shorter name, which sorts first as no plain byte is zero). Small,
    // as sorting moves it about.
    struct SortKey {
        std::uint64_t prefix = 0;
        std::uint32_t entry = 0;  // its place in the listing
        bool plain = false;
    };

private:
    std::vector<platform::FolderEntry> entries_;
    std::vector<FolderContents::Span> names_;  // each entry's, in the order of entries_
    std::vector<SortKey> folders_;
    std::vector<SortKey> files_;
};

}  // namespace kob::finder
