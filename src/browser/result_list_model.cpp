#include "result_list_model.h"

#include <algorithm>
#include <limits>

namespace kob::browser {
namespace {

// Widths are kept as a 32-bit count of twips: an absurdly long line is as
// wide as that allows.
constexpr double kWidestTwips = std::numeric_limits<qint32>::max();
// Candidates are settled before they take more memory than this many.
constexpr std::size_t kMostCandidates = 1 << 16;

}  // namespace

ResultListModel::ResultListModel(const QFont& font, double twipsPerPixel, QObject* parent)
    : QObject(parent), width_(font), twipsPerPixel_(twipsPerPixel) {}

void ResultListModel::append(const ResultLines& lines) {
    if (lines.isEmpty()) {
        return;
    }
    const int first = count();
    lines_.append(lines);
    for (qsizetype i = 0; i < lines.count(); ++i) {
        const QByteArrayView line = lines.utf8(i);
        // Most lines are told apart from the widest by a bound that costs
        // little more than their length.
        if (TextWidth::upperBoundOf(width_.estimateBound(line)) <= floorPixels_) {
            continue;
        }
        const double estimate = width_.estimateUtf8(line);
        const double bound = TextWidth::upperBoundOf(estimate);
        floorPixels_ = std::max(floorPixels_, TextWidth::lowerBoundOf(estimate));
        if (bound > floorPixels_) {
            candidates_.push_back({bound, estimate, first + int(i)});
            std::push_heap(candidates_.begin(), candidates_.end());
        }
    }
    if (candidates_.size() > kMostCandidates) {
        settle();
    }
    Q_EMIT changed();
}

void ResultListModel::settle() const {
    const double widestPixels = kWidestTwips / twipsPerPixel_;
    while (!candidates_.empty() && candidates_.front().bound > widestPixels_ &&
           widestPixels_ < widestPixels) {
        std::pop_heap(candidates_.begin(), candidates_.end());
        const Candidate candidate = candidates_.back();
        candidates_.pop_back();
        if (TextWidth::lowerBoundOf(candidate.estimate) >= widestPixels) {
            widestPixels_ = widestPixels;  // too wide to count: never laid out
        } else {
            widestPixels_ = std::max(widestPixels_, width_.exactUtf8(lines_.utf8(candidate.row)));
        }
    }
    floorPixels_ = std::max(floorPixels_, widestPixels_);
    candidates_.clear();  // none of the rest can be wider
}

float ResultListModel::widestWidth() const {
    settle();
    return static_cast<float>(std::min(widestPixels_ * twipsPerPixel_, kWidestTwips));
}

void ResultListModel::releaseSpare() {
    lines_.releaseSpare();
}

void ResultListModel::clear() {
    lines_.clear();
    candidates_ = {};
    widestPixels_ = 0;
    floorPixels_ = 0;
    Q_EMIT changed();
}

}  // namespace kob::browser
