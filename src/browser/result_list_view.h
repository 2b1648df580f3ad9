#pragma once
// The result list: one line of text per hit, drawn straight from the lines,
// so that adding hits and scrolling cost the same with a million lines as
// with ten. Its horizontal scroll range is set from outside, in pixels, like
// a list box's horizontal extent: 0 means no horizontal scroll bar.

#include <QAbstractScrollArea>
#include <QFont>
#include <optional>
#include <utility>
#include <vector>

#include "browser/row_selection.h"
#include "browser/text_width.h"

namespace kob::browser {

class ResultListModel;

class ResultListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ResultListView(QWidget* parent = nullptr);

    void setModel(const ResultListModel* model);
    const ResultListModel* model() const { return model_; }

    void setHorizontalExtent(int pixels);
    int horizontalExtent() const { return extent_; }

    // The selected line, or -1.
    int currentRow() const { return current_; }
    // Makes the row the current one and the only one selected.
    void setCurrentRow(int row);
    int firstVisibleRow() const;
    // The row drawn at this height of the viewport (-1 for none), and where a
    // row is drawn in the viewport (empty when it is out of view).
    int rowAt(int y) const;
    QRect rowRect(int row) const;

    // The rows Copy and Copy Path act on: the current row, or more after
    // Shift or Ctrl clicks and Shift moves. A plain click selects one row.
    std::vector<int> selectedRows() const { return selection_.rows(); }
    bool isRowSelected(int row) const { return selection_.contains(row); }

Q_SIGNALS:
    // A right click, the Menu key or Shift+F10, at this global position.
    void contextMenuRequested(const QPoint& globalPosition);
    // Ctrl+C (the platform's Copy keys).
    void copyRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int rowHeight() const;
    int visibleRows() const;
    void updateScrollRanges();
    void drawLine(QPainter& painter, int x, int baseline, QByteArrayView utf8);
    void moveCurrent(int row, bool extend);

    const ResultListModel* model_ = nullptr;
    int extent_ = 0;
    int current_ = -1;
    // Advances in the list's font, for drawing parts of long lines.
    std::optional<std::pair<QFont, TextWidth>> width_;
    RowSelection selection_;
};

}  // namespace kob::browser
