#pragma once
// The control's drive list: one entry per drive of the drive table, in
// order of drive letter, and the selected one.
//
// An entry is the drive letter in lower case and a colon, followed for a
// drive with a label by a blank and the label in square brackets: "c:",
// "d: [BACKUP]". Counts and indices are 32-bit.

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/com/com_types.h"
#include "platform/drives.h"

namespace kob::finder {

class DriveList {
public:
    // Reads the drive table afresh and selects the process's current drive
    // (the first entry when that is not in the table).
    DriveList();

    std::int32_t listCount() const { return static_cast<std::int32_t>(entries_.size()); }
    // The entry at index; nothing outside 0 .. listCount() - 1.
    std::optional<QString> list(std::int32_t index) const;

    // The selected entry. kDeviceUnavailable when the table is empty.
    com::HRESULT drive(QString& out) const;
    // Selects the entry whose letter is text's first character, ignoring
    // case; kDeviceUnavailable when no drive has that letter.
    com::HRESULT setDrive(QStringView text);

    std::int32_t listIndex() const { return selected_; }
    // kInvalidPropertyValue outside 0 .. listCount() - 1.
    com::HRESULT setListIndex(std::int32_t index);

    // Called whenever the selection moves to another drive (not when the
    // drive already selected is selected again).
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

    // The entry text of a drive.
    static QString entryText(const platform::Drive& drive);

private:
    void select(std::int32_t index);

    QStringList entries_;
    std::int32_t selected_ = -1;
    std::function<void()> changed_;
};

}  // namespace kob::finder
