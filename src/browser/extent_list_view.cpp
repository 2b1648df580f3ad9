#include "extent_list_view.h"

#include <QStyledItemDelegate>

namespace kob::browser {
namespace {

// Items are as wide as the extent says (at least one pixel), so the view's
// own scroll range is exactly the extent less the visible width.
class ExtentDelegate final : public QStyledItemDelegate {
public:
    explicit ExtentDelegate(ExtentListView& view) : QStyledItemDelegate(&view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {std::max(1, view_.horizontalExtent()),
                QStyledItemDelegate::sizeHint(option, index).height()};
    }

private:
    const ExtentListView& view_;
};

}  // namespace

ExtentListView::ExtentListView(QWidget* parent) : QListView(parent) {
    setItemDelegate(new ExtentDelegate(*this));
    setUniformItemSizes(true);  // a million hit lines lay out in constant time
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void ExtentListView::setHorizontalExtent(int pixels) {
    if (pixels == extent_) {
        return;
    }
    extent_ = pixels;
    scheduleDelayedItemsLayout();
}

}  // namespace kob::browser
