#pragma once
// The rows of the result list that Copy and Copy Path act on, kept as ranges
// so that a Shift-extended selection over a million rows costs two numbers.
//
// A plain click (or move) selects one row; Ctrl adds or removes a row; Shift
// selects the rows from the anchor (the last row clicked without Shift) to
// the given one.

#include <utility>
#include <vector>

namespace kob::browser {

class RowSelection {
public:
    void clear();
    void selectOnly(int row);
    void toggle(int row);
    void extendTo(int row);
    // Forgets rows from count on (the list was cut short or emptied).
    void truncate(int count);

    bool contains(int row) const;
    bool isEmpty() const { return ranges_.empty(); }
    // The selected rows in ascending order.
    std::vector<int> rows() const;

private:
    void add(int first, int last);
    void remove(int row);

    std::vector<std::pair<int, int>> ranges_;  // inclusive, ascending, disjoint, not adjacent
    int anchor_ = -1;
};

}  // namespace kob::browser
