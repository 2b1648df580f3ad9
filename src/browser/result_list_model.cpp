#include "result_list_model.h"

#include <algorithm>

namespace kob::browser {

ResultListModel::ResultListModel(const QFont& font, double twipsPerPixel, QObject* parent)
    : QObject(parent), width_(font), twipsPerPixel_(twipsPerPixel) {}

void ResultListModel::append(const QStringList& lines) {
    if (lines.isEmpty()) {
        return;
    }
    for (const QString& line : lines) {
        if (width_.upperBound(line) > widestPixels_) {
            widestPixels_ = std::max(widestPixels_, width_.exact(line));
        }
    }
    widest_ = static_cast<float>(widestPixels_ * twipsPerPixel_);
    lines_.insert(lines_.end(), lines.begin(), lines.end());
    Q_EMIT changed();
}

void ResultListModel::clear() {
    lines_.clear();
    widest_ = 0;
    widestPixels_ = 0;
    Q_EMIT changed();
}

}  // namespace kob::browser
