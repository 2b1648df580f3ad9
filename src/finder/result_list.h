#pragma once
// The control's result list: the found files' paths, in the order they were
// appended, never sorted. Counts and indices are 32-bit.
//
// Stored compactly, because a walk of a big drive appends a million paths
// that mostly share their folder with the one before: each entry keeps only
// how many characters it shares with the entry before it and the rest, in one
// UTF-16 block (every 64th entry is kept whole, so that any entry is rebuilt
// from at most 64). Reading the entries in order, as a host reads List(i)
// after ListCount, rebuilds each from the one before; the string handed out
// is reused for the next entry once the caller has let go of it, so reading
// in order allocates nothing per entry.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/com/com_types.h"

namespace kob::finder {

class ResultList {
public:
    // Appends at the end; false when the list cannot grow (an allocation
    // failed, or it holds as many entries as its limit or a 32-bit count
    // allows, or its characters would pass a 32-bit count), the list then
    // unchanged.
    bool append(QStringView entry);
    void clear();

    // Appends entries that all start with one folder's path (a walk appends
    // a folder's files one after the other): what append(folder + name)
    // gives for each name, without building each path or comparing its
    // folder part again. The names handed to append() must outlive the
    // batch; the list reads as usual once the batch is gone.
    class FolderBatch {
    public:
        FolderBatch(ResultList& list, QStringView folder) : list_(list), folder_(folder) {}
        ~FolderBatch();
        FolderBatch(const FolderBatch&) = delete;
        FolderBatch& operator=(const FolderBatch&) = delete;

        // As ResultList::append(folder + name).
        bool append(QStringView name);

    private:
        ResultList& list_;
        QStringView folder_;
        QStringView lastName_;  // the name last appended in this batch
        bool appended_ = false;
    };

    std::int32_t listCount() const { return static_cast<std::int32_t>(starts_.size()); }
    // All entries, in order (rebuilt; for checks and small lists).
    QStringList entries() const;
    // The entry at index; the empty string for an index without one.
    QString list(std::int32_t index) const;
    // Replaces the entry at index; an index without an entry changes nothing
    // (a saved form restores entry 0 into an empty list, which must not fail).
    // Rebuilds the storage from that entry on: rare (a host writing List).
    void setList(std::int32_t index, const QString& entry);

    // -1 when none is highlighted. kInvalidPropertyValue outside
    // -1 .. listCount() - 1.
    std::int32_t listIndex() const { return listIndex_; }
    com::HRESULT setListIndex(std::int32_t index);

    bool sorted() const { return false; }

    // The most entries the list takes; a test lowers it to meet a full list.
    void setLimit(std::int32_t limit) { limit_ = limit; }

private:
    static constexpr std::int32_t kWholeEvery = 64;

    // Rebuilds entry index into `out`, from `out` holding entry index - 1
    // when `fromPrevious`.
    void rebuild(std::int32_t index, QString& out, bool fromPrevious) const;
    QStringView restOf(std::int32_t index) const;
    bool appendUnchecked(QStringView entry);
    // Stores an entry by what it shares with the one before and its rest,
    // given in up to two pieces; last_ is left to the caller.
    bool store(qsizetype shared, QStringView restStart, QStringView restEnd);

    std::vector<char16_t> text_;         // each entry's rest, one after another
    std::vector<std::uint32_t> starts_;  // where each entry's rest starts in text_
    std::vector<std::uint32_t> shared_;  // characters shared with the entry before
    QString last_;                       // the last entry appended

    // The entry last handed out, reused for the next one in order.
    mutable QString cursor_;
    mutable std::int32_t cursorIndex_ = -1;

    std::int32_t listIndex_ = -1;
    std::int32_t limit_ = std::numeric_limits<std::int32_t>::max();
};

}  // namespace kob::finder
