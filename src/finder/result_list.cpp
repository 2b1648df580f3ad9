#include "result_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "errors.h"

namespace kob::finder {
namespace {

std::size_t at(std::int32_t index) {
    return static_cast<std::size_t>(index);
}

// How many characters two texts share at their start, compared four at a
// time: entries share most of their start (the folder).
qsizetype sharedStart(QStringView a, QStringView b) {
    const qsizetype most = std::min(a.size(), b.size());
    const char16_t* first = a.utf16();
    const char16_t* second = b.utf16();
    qsizetype shared = 0;
    while (shared + 4 <= most && std::memcmp(first + shared, second + shared, 8) == 0) {
        shared += 4;
    }
    while (shared < most && first[shared] == second[shared]) {
        ++shared;
    }
    return shared;
}

}  // namespace

bool ResultList::append(QStringView entry) {
    if (listCount() >= limit_) {
        return false;
    }
    return appendUnchecked(entry);
}

bool ResultList::appendUnchecked(QStringView entry) {
    const qsizetype shared = listCount() % kWholeEvery != 0 ? sharedStart(entry, last_) : 0;
    if (!store(shared, entry.sliced(shared), {})) {
        return false;
    }
    try {
        last_.truncate(shared);
        last_.append(entry.sliced(shared));
    } catch (const std::bad_alloc&) {
        text_.resize(starts_.back());
        starts_.pop_back();
        shared_.pop_back();
        return false;
    }
    return true;
}

bool ResultList::store(qsizetype shared, QStringView restStart, QStringView restEnd) {
    const std::size_t restSize = static_cast<std::size_t>(restStart.size() + restEnd.size());
    if (text_.size() + restSize > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    const std::size_t textBefore = text_.size();
    const std::int32_t index = listCount();
    try {
        text_.insert(text_.end(), restStart.utf16(), restStart.utf16() + restStart.size());
        text_.insert(text_.end(), restEnd.utf16(), restEnd.utf16() + restEnd.size());
        starts_.push_back(static_cast<std::uint32_t>(textBefore));
        shared_.push_back(static_cast<std::uint32_t>(shared));
    } catch (const std::bad_alloc&) {
        text_.resize(textBefore);
        starts_.resize(at(index));
        shared_.resize(at(index));
        return false;
    }
    return true;
}

bool ResultList::FolderBatch::append(QStringView name) {
    ResultList& list = list_;
    if (list.listCount() >= list.limit_) {
        return false;
    }
    const qsizetype folderSize = folder_.size();
    qsizetype shared = 0;
    if (list.listCount() % kWholeEvery != 0) {
        if (appended_) {
            // The entry before is this folder's too.
            shared = folderSize + sharedStart(name, lastName_);
        } else {
            shared = sharedStart(folder_, list.last_);
            if (shared == folderSize) {
                shared += sharedStart(name, QStringView(list.last_).sliced(folderSize));
            }
        }
    }
    const bool stored = shared < folderSize
                            ? list.store(shared, folder_.sliced(shared), name)
                            : list.store(shared, name.sliced(shared - folderSize), {});
    if (!stored) {
        return false;
    }
    lastName_ = name;
    appended_ = true;
    return true;
}

ResultList::FolderBatch::~FolderBatch() {
    if (!appended_) {
        return;
    }
    try {
        list_.last_.resize(folder_.size() + lastName_.size());
        QChar* out = std::copy(folder_.begin(), folder_.end(), list_.last_.data());
        std::copy(lastName_.begin(), lastName_.end(), out);
    } catch (const std::bad_alloc&) {
        // The next entry is then stored whole: it shares nothing with an
        // empty last entry.
        list_.last_.clear();
    }
}

void ResultList::clear() {
    // Gives the memory back: a cleared list of a big walk must not keep it.
    std::vector<char16_t>().swap(text_);
    std::vector<std::uint32_t>().swap(starts_);
    std::vector<std::uint32_t>().swap(shared_);
    last_.clear();
    last_.squeeze();
    cursor_ = QString();
    cursorIndex_ = -1;
    listIndex_ = -1;
}

QStringView ResultList::restOf(std::int32_t index) const {
    const std::size_t start = starts_[at(index)];
    const std::size_t end = index + 1 < listCount() ? starts_[at(index + 1)] : text_.size();
    return QStringView(text_.data() + start, static_cast<qsizetype>(end - start));
}

void ResultList::rebuild(std::int32_t index, QString& out, bool fromPrevious) const {
    if (fromPrevious && !out.isDetached()) {
        // The one before is still held (a host keeping every entry it
        // reads): the next is written once into a string of its own size,
        // rather than copied off the held one and then grown.
        const qsizetype shared = shared_[at(index)];
        const QStringView rest = restOf(index);
        QString next(shared + rest.size(), Qt::Uninitialized);
        QChar* end = std::copy(out.cbegin(), out.cbegin() + shared, next.data());
        std::copy(rest.begin(), rest.end(), end);
        out = std::move(next);
        return;
    }
    std::int32_t from = index;
    if (!fromPrevious) {
        from = index - index % kWholeEvery;
        out.truncate(0);  // keeps the buffer
    }
    for (std::int32_t next = from; next <= index; ++next) {
        out.truncate(shared_[at(next)]);
        out.append(restOf(next));
    }
}

QString ResultList::list(std::int32_t index) const {
    if (index < 0 || index >= listCount()) {
        return {};
    }
    if (index != cursorIndex_) {
        // Detaches only while the caller still holds the entry handed out
        // before; otherwise the same buffer takes the next entry.
        rebuild(index, cursor_, index == cursorIndex_ + 1 && cursorIndex_ >= 0);
        cursorIndex_ = index;
    }
    return cursor_;
}

QStringList ResultList::entries() const {
    QStringList all;
    all.reserve(listCount());
    QString entry;
    for (std::int32_t index = 0; index < listCount(); ++index) {
        rebuild(index, entry, index > 0);
        all.append(entry);  // the next rebuild copies before it changes it
    }
    return all;
}

void ResultList::setList(std::int32_t index, const QString& entry) {
    if (index < 0 || index >= listCount()) {
        return;
    }
    QStringList after;
    after.reserve(listCount() - index);
    after.append(entry);
    QString following;
    for (std::int32_t next = index + 1; next < listCount(); ++next) {
        rebuild(next, following, next > index + 1);
        after.append(following);
    }
    // Cut the storage back to the entries before index, then append again.
    text_.resize(starts_[at(index)]);
    starts_.resize(at(index));
    shared_.resize(at(index));
    last_.clear();
    if (index > 0) {
        rebuild(index - 1, last_, false);
    }
    for (const QString& text : after) {
        static_cast<void>(appendUnchecked(text));  // no longer than what it replaces, or close
    }
    cursor_ = QString();
    cursorIndex_ = -1;
}

com::HRESULT ResultList::setListIndex(std::int32_t index) {
    if (index < -1 || index >= listCount()) {
        return kInvalidPropertyValue;
    }
    listIndex_ = index;
    return com::S_OK;
}

}  // namespace kob::finder
