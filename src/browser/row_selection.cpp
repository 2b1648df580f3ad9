/*
 * Keeps the selected rows as sorted inclusive ranges plus an anchor. Each editing method rewrites
 * the ranges and the anchor. Adding a range merges and removing a row splits, so the ranges stay
 * disjoint and non-adjacent, which the binary search in contains relies on.
 */
#include "row_selection.h"

#include <algorithm>

namespace kob::browser {

void RowSelection::clear() {
    ranges_.clear();
    anchor_ = -1;
}

void RowSelection::selectOnly(int row) {
    ranges_.assign(1, {row, row});
    anchor_ = row;
}

void RowSelection::toggle(int row) {
    if (contains(row)) {
        remove(row);
    } else {
        add(row, row);
    }
    anchor_ = row;
}

// With no anchor the given row becomes the anchor. Otherwise one range spans anchor to row: anchor
// 7, row 3 gives {3,7}, and the anchor stays 7.
void RowSelection::extendTo(int row) {
    const int anchor = anchor_ < 0 ? row : anchor_;
    ranges_.assign(1, {std::min(anchor, row), std::max(anchor, row)});
    anchor_ = anchor;
}

// Only the last range can cross count once the others are dropped: {2,4},{8,12} with count 10
// leaves {2,4},{8,9}.
void RowSelection::truncate(int count) {
    std::erase_if(ranges_, [count](const auto& range) { return range.first >= count; });
    if (!ranges_.empty()) {
        ranges_.back().second = std::min(ranges_.back().second, count - 1);
    }
    if (anchor_ >= count) {
        anchor_ = -1;
    }
}

bool RowSelection::contains(int row) const {
    const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), row,
                                        [](int r, const auto& range) { return r < range.first; });
    return after != ranges_.begin() && std::prev(after)->second >= row;
}

std::vector<int> RowSelection::rows() const {
    std::vector<int> out;
    for (const auto& [first, last] : ranges_) {
        for (int row = first; row <= last; ++row) {
            out.push_back(row);
        }
    }
    return out;
}

// Touching ranges merge too, since first <= last + 1: {1,3},{4,6} become {1,6}.
void RowSelection::add(int first, int last) {
    ranges_.emplace_back(first, last);
    std::sort(ranges_.begin(), ranges_.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& range : ranges_) {
        if (!merged.empty() && range.first <= merged.back().second + 1) {
            merged.back().second = std::max(merged.back().second, range.second);
        } else {
            merged.push_back(range);
        }
    }
    ranges_ = std::move(merged);
}

// {2,6} minus 4 gives {2,3},{5,6}; a one-row range disappears.
void RowSelection::remove(int row) {
    std::vector<std::pair<int, int>> kept;
    for (const auto& [first, last] : ranges_) {
        if (row < first || row > last) {
            kept.emplace_back(first, last);
            continue;
        }
        if (first < row) {
            kept.emplace_back(first, row - 1);
        }
        if (row < last) {
            kept.emplace_back(row + 1, last);
        }
    }
    ranges_ = std::move(kept);
}

}  // namespace kob::browser
