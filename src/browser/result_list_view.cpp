/*
 * Draws and drives the result list as a QAbstractScrollArea whose vertical scroll value is the
 * index of the first visible row, not a pixel offset, while horizontal scrolling is in pixels up
 * to extent_. paintEvent draws only the rows in view, straight from the model's UTF-8. The model's
 * changed signal clamps the current row and selection, resets scroll ranges, repaints and
 * announces the new count. moveCurrent is the common path for keys and plain and Shift clicks: it
 * selects, scrolls the row into view and announces the move.
 */
#include "result_list_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "browser/result_list_accessible.h"
#include "browser/result_list_model.h"
#include "browser/text_width.h"

namespace kob::browser {
namespace {

constexpr int kTextMargin = 2;
// Lines up to this many bytes are drawn whole.
constexpr qsizetype kWholeLineBytes = 4096;

}  // namespace

// Installs the accessibility factory, once for all views; StrongFocus lets the list take keys by
// Tab and by click.
ResultListView::ResultListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    installResultListAccessibility();
}

void ResultListView::setModel(const ResultListModel* model) {
    model_ = model;
    // Keeps view state within the new count: after a clear to 0 rows, current row 12 becomes -1
    // and the selection is truncated to nothing.
    connect(model_, &ResultListModel::changed, this, [this] {
        if (current_ >= model_->count()) {
            current_ = -1;
        }
        selection_.truncate(model_->count());
        updateScrollRanges();
        viewport()->update();
        announceRowsChanged(*this);
    });
    updateScrollRanges();
}

void ResultListView::setHorizontalExtent(int pixels) {
    if (pixels != extent_) {
        extent_ = pixels;
        updateScrollRanges();
        viewport()->update();
    }
}

int ResultListView::rowHeight() const {
    return fontMetrics().height();
}

int ResultListView::visibleRows() const {
    // Whole rows only, and at least 1: a 100-pixel viewport with 16-pixel rows gives 6.
    return std::max(1, viewport()->height() / std::max(1, rowHeight()));
}

int ResultListView::firstVisibleRow() const {
    return verticalScrollBar()->value();
}

void ResultListView::updateScrollRanges() {
    const int rows = model_ != nullptr ? model_->count() : 0;
    // The vertical range is in rows and stops where the last page is full: 1000 rows with 6
    // visible scroll from 0 to 994. An extent of 0 leaves a horizontal range of 0, and the
    // as-needed bar hides.
    verticalScrollBar()->setRange(0, std::max(0, rows - visibleRows()));
    verticalScrollBar()->setPageStep(visibleRows());
    verticalScrollBar()->setSingleStep(1);
    const int visibleWidth = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, extent_ - visibleWidth));
    horizontalScrollBar()->setPageStep(visibleWidth);
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
}

void ResultListView::setCurrentRow(int row) {
    moveCurrent(row, false);
}

void ResultListView::moveCurrent(int row, bool extend) {
    if (model_ == nullptr || row < 0 || row >= model_->count()) {
        return;
    }
    // previous is taken before current_ changes so the announcement can clear the old row's
    // selection.
    const int previous = current_;
    if (extend) {
        selection_.extendTo(row);
    } else {
        selection_.selectOnly(row);
    }
    current_ = row;
    // Scrolls as little as needed: with first row 10 and 6 rows visible, row 17 sets the first row
    // to 12, showing 12 to 17.
    if (row < firstVisibleRow()) {
        verticalScrollBar()->setValue(row);
    } else if (row >= firstVisibleRow() + visibleRows()) {
        verticalScrollBar()->setValue(row - visibleRows() + 1);
    }
    viewport()->update();
    announceCurrentRow(*this, previous);
}

int ResultListView::rowAt(int y) const {
    // With first row 10 and 16-pixel rows, y 40 gives row 12; a negative y or a row past the count
    // gives -1.
    const int row = firstVisibleRow() + y / std::max(1, rowHeight());
    return model_ != nullptr && y >= 0 && row < model_->count() ? row : -1;
}

QRect ResultListView::rowRect(int row) const {
    const int first = firstVisibleRow();
    // Only whole rows in view count, so the partly drawn row below them gets an empty rect.
    if (model_ == nullptr || row < first ||
        row >= std::min(model_->count(), first + visibleRows())) {
        return {};
    }
    return {0, (row - first) * rowHeight(), viewport()->width(), rowHeight()};
}

void ResultListView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    announceFocusedRow(*this);
}

void ResultListView::paintEvent(QPaintEvent*) {
    if (model_ == nullptr) {
        return;
    }
    QPainter painter(viewport());
    const int height = rowHeight();
    const int first = firstVisibleRow();
    // One row more than visibleRows covers the partly shown row at the bottom.
    const int last = std::min(model_->count(), first + visibleRows() + 1);
    const int x = kTextMargin - horizontalScrollBar()->value();
    for (int row = first; row < last; ++row) {
        const QRect line(0, (row - first) * height, viewport()->width(), height);
        const bool selected = selection_.contains(row);
        if (selected) {
            painter.fillRect(line,
                             palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                             QPalette::Highlight));
        }
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        drawLine(painter, x, line.top() + fontMetrics().ascent(), model_->lineUtf8(row));
    }
}

// A line of any length costs what its visible part costs: a long one is laid
// out only from just before the left edge to just after the right one.
void ResultListView::drawLine(QPainter& painter, int x, int baseline, QByteArrayView utf8) {
    if (utf8.size() <= kWholeLineBytes) {
        painter.drawText(x, baseline, QString::fromUtf8(utf8));
        return;
    }
    if (!width_ || width_->first != font()) {
        width_.emplace(font(), TextWidth(font()));
    }
    // Line text starts at x, so the viewport spans -x to -x plus its width along the line;
    // scrolled 500 pixels, x is -498 and the span starts at 498. The slice is drawn part.x past x.
    const TextWidth::Part part =
        width_->second.visiblePart(utf8, -x, -x + double(viewport()->width()));
    painter.drawText(QPointF(x + part.x, baseline),
                     QString::fromUtf8(utf8.sliced(part.start, part.end - part.start)));
}

void ResultListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
}

void ResultListView::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint().y());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::RightButton) {
        // The menu acts on what is selected; a right click elsewhere selects
        // the row under it first.
        if (!selection_.contains(row)) {
            // A right click below the last row gives row -1, which setCurrentRow ignores.
            setCurrentRow(row);
        }
    } else if ((modifiers & Qt::ShiftModifier) != 0) {
        moveCurrent(row, true);
    } else if ((modifiers & Qt::ControlModifier) != 0) {
        // Ctrl toggles the row and makes it current without moveCurrent, so the list does not
        // scroll and no accessibility event is posted.
        if (model_ != nullptr && row >= 0 && row < model_->count()) {
            selection_.toggle(row);
            current_ = row;
            viewport()->update();
        }
    } else {
        setCurrentRow(row);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void ResultListView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        // From the keyboard: beside the current row, or the list's corner.
        const int row = std::max(current_ - firstVisibleRow(), 0);
        at = viewport()->mapToGlobal(QPoint(kTextMargin, (row + 1) * rowHeight()));
    }
    Q_EMIT contextMenuRequested(at);
    event->accept();
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        Q_EMIT copyRequested();
        return;
    }
    // The Menu key arrives as a key where the platform does not turn it into
    // a context-menu event itself; Shift+F10 always does.
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), event->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    if (model_ == nullptr || model_->count() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int last = model_->count() - 1;
    // Page keys start from row 0 when there is no current row; Up and Down from -1 both land on 0
    // through their clamps.
    const int row = std::max(current_, 0);
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    switch (event->key()) {
        case Qt::Key_Up:
            moveCurrent(std::max(0, current_ - 1), extend);
            break;
        case Qt::Key_Down:
            moveCurrent(std::min(last, current_ + 1), extend);
            break;
        case Qt::Key_PageUp:
            moveCurrent(std::max(0, row - visibleRows()), extend);
            break;
        case Qt::Key_PageDown:
            moveCurrent(std::min(last, row + visibleRows()), extend);
            break;
        case Qt::Key_Home:
            moveCurrent(0, extend);
            break;
        case Qt::Key_End:
            moveCurrent(last, extend);
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

}  // namespace kob::browser
