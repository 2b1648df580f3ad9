#include "result_list.h"

#include <new>

#include "errors.h"

namespace kob::finder {

bool ResultList::append(const QString& entry) {
    return append(QString(entry));
}

bool ResultList::append(QString&& entry) {
    if (listCount() >= limit_) {
        return false;
    }
    try {
        entries_.append(std::move(entry));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ResultList::clear() {
    entries_.clear();
    listIndex_ = -1;
}

QString ResultList::list(std::int32_t index) const {
    return index >= 0 && index < listCount() ? entries_.at(index) : QString();
}

void ResultList::setList(std::int32_t index, const QString& entry) {
    if (index >= 0 && index < listCount()) {
        entries_[index] = entry;
    }
}

com::HRESULT ResultList::setListIndex(std::int32_t index) {
    if (index < -1 || index >= listCount()) {
        return kInvalidPropertyValue;
    }
    listIndex_ = index;
    return com::S_OK;
}

}  // namespace kob::finder
