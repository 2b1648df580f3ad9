#pragma once
// The control's result list: the found files' paths, in the order they were
// appended, never sorted. Counts and indices are 32-bit.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>

#include "platform/com/com_types.h"

namespace kob::finder {

class ResultList {
public:
    // Appends at the end; false when the list cannot grow (an allocation
    // failed, or it holds as many entries as its limit or a 32-bit count
    // allows), the list then unchanged.
    bool append(const QString& entry);
    bool append(QString&& entry);
    void clear();

    std::int32_t listCount() const { return static_cast<std::int32_t>(entries_.size()); }
    const QStringList& entries() const { return entries_; }
    // The entry at index; the empty string for an index without one.
    QString list(std::int32_t index) const;
    // Replaces the entry at index; an index without an entry changes nothing
    // (a saved form restores entry 0 into an empty list, which must not fail).
    void setList(std::int32_t index, const QString& entry);

    // -1 when none is highlighted. kInvalidPropertyValue outside
    // -1 .. listCount() - 1.
    std::int32_t listIndex() const { return listIndex_; }
    com::HRESULT setListIndex(std::int32_t index);

    bool sorted() const { return false; }

    // The most entries the list takes; a test lowers it to meet a full list.
    void setLimit(std::int32_t limit) { limit_ = limit; }

private:
    QStringList entries_;
    std::int32_t listIndex_ = -1;
    std::int32_t limit_ = std::numeric_limits<std::int32_t>::max();
};

}  // namespace kob::finder
