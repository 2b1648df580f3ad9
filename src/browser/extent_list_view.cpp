#include "extent_list_view.h"

#include <QScrollBar>
#include <algorithm>

namespace kob::browser {

ExtentListView::ExtentListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);  // a million hit lines lay out in constant time
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ExtentListView::setHorizontalExtent(int pixels) {
    if (pixels == extent_) {
        return;
    }
    extent_ = pixels;
    updateGeometries();
}

void ExtentListView::updateGeometries() {
    QListView::updateGeometries();
    // The items' own widths never widen the scroll range: only the extent does.
    const int visible = viewport()->width();
    const int range = std::max(0, extent_ - visible);
    horizontalScrollBar()->setRange(0, range);
    horizontalScrollBar()->setPageStep(visible);
}

}  // namespace kob::browser
