#include "path_compaction.h"

#include <QStringView>
#include <functional>

namespace kob::platform {
namespace {

const QString kEllipsis = QStringLiteral("...");

// The greatest n in [0, most] for which fits(n) holds, given that fits is
// true up to some n and false beyond; -1 when fits(0) is false. Text widths
// grow with the characters kept, so a binary search measures log n times.
qsizetype longestFitting(qsizetype most, const std::function<bool(qsizetype)>& fits) {
    if (!fits(0)) {
        return -1;
    }
    qsizetype low = 0;          // fits
    qsizetype high = most + 1;  // first that may not fit
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

qsizetype lastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

}  // namespace

std::optional<QString> compactPath(const QString& path, int width, const QFontMetrics& metrics) {
    const auto fitsWidth = [&](const QString& text) {
        return metrics.horizontalAdvance(text) <= width;
    };
    if (fitsWidth(path)) {
        return path;
    }
    if (!fitsWidth(kEllipsis)) {
        return std::nullopt;
    }
    const qsizetype separator = lastSeparator(path);
    if (separator >= 0) {
        // Keep a part of the head, then "...", then the separator and the
        // last component.
        const QStringView tail = QStringView(path).mid(separator);
        const auto compacted = [&](qsizetype headLength) -> QString {
            return QStringView(path).left(headLength) + kEllipsis + tail;
        };
        const qsizetype head = longestFitting(
            separator, [&](qsizetype length) { return fitsWidth(compacted(length)); });
        if (head >= 0) {
            return compacted(head);
        }
    }
    // Even the last component is too wide: keep its start.
    const QStringView last = QStringView(path).mid(separator + 1);
    const auto cut = [&](qsizetype length) -> QString { return last.left(length) + kEllipsis; };
    const qsizetype kept =
        longestFitting(last.size(), [&](qsizetype length) { return fitsWidth(cut(length)); });
    return cut(std::max<qsizetype>(kept, 0));
}

}  // namespace kob::platform
