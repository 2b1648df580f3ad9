/*
 * Builds, once at construction, display entries for the system's drives from a freshly refreshed
 * drive table, and keeps the index of the selected entry. The selection starts at the current
 * drive, or else at the first entry. Reads and writes go through list(), which range-checks
 * indices. The changed callback runs only when the selected index actually moves.
 */
#include "drive_list.h"

#include "errors.h"
#include "platform/system.h"

namespace kob::finder {

QString DriveList::entryText(const platform::Drive& drive) {
    // Drive C labelled "System" gives "c: [System]"; without a label it gives just "c:".
    QString entry = QString(drive.letter.toLower()) + u':';
    if (!drive.label.isEmpty()) {
        entry += QString(u" [" + drive.label + u']');
    }
    return entry;
}

DriveList::DriveList() {
    platform::System& system = platform::system();
    const platform::DriveTable& drives = system.refreshDrives();
    const QChar current = system.currentDrive();
    for (const platform::Drive& drive : drives) {
        if (drive.letter == current) {
            selected_ = listCount();
        }
        entries_.append(entryText(drive));
    }
    // When the current drive is not in the table, the first entry is chosen. An empty table leaves
    // the selection as it was, and drive() then reports kDeviceUnavailable.
    if (selected_ < 0 && !entries_.isEmpty()) {
        selected_ = 0;
    }
}

std::optional<QString> DriveList::list(std::int32_t index) const {
    if (index < 0 || index >= listCount()) {
        return std::nullopt;
    }
    return entries_.at(index);
}

com::HRESULT DriveList::drive(QString& out) const {
    const std::optional<QString> entry = list(selected_);
    if (!entry) {
        return kDeviceUnavailable;
    }
    out = *entry;
    return com::S_OK;
}

com::HRESULT DriveList::setDrive(QStringView text) {
    if (text.isEmpty()) {
        return kDeviceUnavailable;
    }
    // Only the first character counts, lowercased to match the entries, so "D:" and "d" both
    // select "d:". A letter with no entry gives kDeviceUnavailable.
    const QChar letter = text[0].toLower();
    for (std::int32_t index = 0; index < listCount(); ++index) {
        if (entries_.at(index)[0] == letter) {
            select(index);
            return com::S_OK;
        }
    }
    return kDeviceUnavailable;
}

com::HRESULT DriveList::setListIndex(std::int32_t index) {
    if (!list(index)) {
        return kInvalidPropertyValue;
    }
    select(index);
    return com::S_OK;
}

void DriveList::select(std::int32_t index) {
    // Selecting the index already selected does not fire the changed callback.
    if (index == selected_) {
        return;
    }
    selected_ = index;
    if (changed_) {
        changed_();
    }
}

}  // namespace kob::finder
