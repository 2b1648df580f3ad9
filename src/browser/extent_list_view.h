#pragma once
// A list view whose horizontal scroll range is set from outside, in pixels,
// like a list box's horizontal extent: 0 means no horizontal scroll bar, and
// a scroll bar appears when the extent exceeds the visible width. The items'
// own widths never widen the range.

#include <QListView>

namespace kob::browser {

class ExtentListView : public QListView {
    Q_OBJECT
public:
    explicit ExtentListView(QWidget* parent = nullptr);

    void setHorizontalExtent(int pixels);
    int horizontalExtent() const { return extent_; }

private:
    int extent_ = 0;
};

}  // namespace kob::browser
