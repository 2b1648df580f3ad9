/*
 * Exposes ResultListView to assistive technology: a factory, installed once, gives each view a
 * ResultListAccessible that presents the rows both as children and as a one-column table. Row
 * interfaces are ResultRowAccessible objects made in rowInterface on first request, registered
 * with QAccessible and cached by row in rows_; dropRows deletes them when the row count falls and
 * when the list interface is destroyed. The announce functions look up the list interface and post
 * focus, selection and table-change events; announceCurrentRow runs rowsChanged first so the row
 * count is current before selection events name a row.
 */
#include "browser/result_list_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <unordered_map>

#include "browser/result_list_model.h"
#include "browser/result_list_view.h"

namespace kob::browser {
namespace {

class ResultListAccessible;

// One row: a list item named by its hit line.
class ResultRowAccessible final : public QAccessibleInterface {
public:
    // The view is held through QPointer, so a deleted view reads as null and the row reports
    // itself invalid.
    ResultRowAccessible(ResultListView* view, int row) : view_(view), row_(row) {}

    bool isValid() const override { return liveView() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const ResultListView* const view = liveView();
        return view != nullptr ? view->window()->windowHandle() : nullptr;
    }
    // Uses the view directly rather than liveView, so a row past the current count still names the
    // list as its parent.
    QAccessibleInterface* parent() const override {
        ResultListView* const view = view_.data();
        return view != nullptr ? QAccessible::queryAccessibleInterface(view) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Only the Name text is given, read from the model on each call, so it follows whatever line
    // is now at this row.
    QString text(QAccessible::Text type) const override {
        const ResultListView* const view = liveView();
        if (view == nullptr || type != QAccessible::Name) {
            return {};
        }
        return view->model()->line(row_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const ResultListView* const view = liveView();
        if (view == nullptr) {
            return {};
        }
        // rowRect is in viewport coordinates and empty for rows out of view; the result is mapped
        // to global screen coordinates. With first visible row 3 and rows 16 pixels high, row 5
        // starts 32 pixels down the viewport.
        const QRect inViewport = view->rowRect(row_);
        if (inViewport.isEmpty()) {
            return {};
        }
        return QRect(view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const ResultListView* const view = liveView();
        if (view == nullptr) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = view->isRowSelected(row_);
        state.focused = view->currentRow() == row_ && view->hasFocus();
        // Invisible and offscreen both come from rowRect, so a row scrolled out of view, or the
        // partly drawn row at the bottom, is reported as both.
        state.invisible = view->rowRect(row_).isEmpty();
        state.offscreen = state.invisible;
        return state;
    }

    int row() const { return row_; }

private:
    // The view while it still has this row; null otherwise.
    const ResultListView* liveView() const {
        // A row at or past the model's count has no view: after the list is emptied, row 10 of a
        // former 50 becomes invalid.
        const ResultListView* const view = view_.data();
        if (view == nullptr) {
            return nullptr;
        }
        const ResultListModel* const model = view->model();
        return model != nullptr && row_ < model->count() ? view : nullptr;
    }

    QPointer<ResultListView> view_;
    int row_;
};

// The list: one column of rows, several of which may be selected (Shift and
// Ctrl); the current row is the focused one. Row interfaces are kept by row while the rows
// stay what they were, and dropped when the list is emptied or shrinks.
class ResultListAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // knownRows_ starts at the count when the interface is made, so the first rowsChanged reports
    // only later changes.
    explicit ResultListAccessible(ResultListView* view)
        : QAccessibleWidget(view, QAccessible::List), knownRows_(rowCount()) {}
    ~ResultListAccessible() override { dropRows(0); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The rows only: the scroll bars and the viewport are parts of the list.
    int childCount() const override { return rowCount(); }
    QAccessibleInterface* child(int index) const override { return rowInterface(index); }
    // A child passing the role and parent checks is taken as a ResultRowAccessible, whose index is
    // its row.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr || child->role() != QAccessible::ListItem || child->parent() != this) {
            return -1;
        }
        return static_cast<const ResultRowAccessible*>(child)->row();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Maps the global point into the viewport; a point outside the viewport, such as over a
        // scroll bar, or below the last row, gives no child.
        const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const int row = view()->rowAt(inViewport.y());
        return row >= 0 && view()->viewport()->rect().contains(inViewport) ? rowInterface(row)
                                                                           : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return view()->hasFocus() && view()->currentRow() >= 0 ? rowInterface(view()->currentRow())
                                                               : nullptr;
    }

    // QAccessibleTableInterface: one column, at most one selected row.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return column == 0 ? rowInterface(row) : nullptr;
    }
    int selectedCellCount() const override {
        return static_cast<int>(view()->selectedRows().size());
    }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const int row : view()->selectedRows()) {
            cells.append(rowInterface(row));
        }
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override {
        return view()->model() != nullptr ? view()->model()->count() : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        const std::vector<int> rows = view()->selectedRows();
        return QList<int>(rows.begin(), rows.end());
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return view()->isRowSelected(row); }
    bool selectRow(int row) override {
        // Moves the current row through setCurrentRow, which ignores rows outside the model, so
        // success is whether the current row became this one.
        view()->setCurrentRow(row);
        return view()->currentRow() == row;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // Tells of a change in the number of rows.
    void rowsChanged() {
        // Compares with knownRows_; growth from 100 to 250 rows posts RowsInserted for rows 100 to
        // 249, then ObjectCreated for child 249.
        const int rows = rowCount();
        if (rows == knownRows_) {
            return;
        }
        const int before = knownRows_;
        knownRows_ = rows;
        if (rows > before) {
            QAccessibleTableModelChangeEvent event(this,
                                                   QAccessibleTableModelChangeEvent::RowsInserted);
            event.setFirstRow(before);
            event.setLastRow(rows - 1);
            event.setFirstColumn(0);
            event.setLastColumn(0);
            QAccessible::updateAccessibility(&event);
            // AT-SPI passes no table-model change on: a screen reader learns of
            // the new rows by the last one's creation ("children-changed:add",
            // with the new number of rows), one event however many came.
            QAccessibleEvent created(this, QAccessible::ObjectCreated);
            created.setChild(rows - 1);
            QAccessible::updateAccessibility(&created);
            return;
        }
        // Fewer rows (the list was emptied for a new search): what was read of
        // the old rows is gone.
        dropRows(0);
        // A shrink drops every cached row interface before the reset, since their row numbers may
        // now hold other lines.
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }

    QAccessibleInterface* rowInterface(int row) const {
        if (row < 0 || row >= rowCount()) {
            return nullptr;
        }
        // Cached interfaces are found through their registered Id; rows_ is mutable because this
        // lookup runs from const methods.
        if (const auto found = rows_.find(row); found != rows_.end()) {
            return QAccessible::accessibleInterface(found->second);
        }
        auto* const created = new ResultRowAccessible(view(), row);
        // Registration hands the interface to QAccessible for an Id; the row keeps it until
        // dropRows deletes it.
        rows_.emplace(row, QAccessible::registerAccessibleInterface(created));
        return created;
    }

private:
    ResultListView* view() const { return static_cast<ResultListView*>(widget()); }

    // Deletes and forgets the interfaces of rows at or after from; erase yields the next entry, so
    // the loop walks the map once.
    void dropRows(int from) {
        for (auto it = rows_.begin(); it != rows_.end();) {
            if (it->first >= from) {
                QAccessible::deleteAccessibleInterface(it->second);
                it = rows_.erase(it);
            } else {
                ++it;
            }
        }
    }

    mutable std::unordered_map<int, QAccessible::Id> rows_;
    int knownRows_;
};

QAccessibleInterface* resultListFactory(const QString& className, QObject* object) {
    // Matches the class name exactly before the qobject_cast; other classes get null, so other
    // factories and Qt's defaults handle them.
    if (className == QLatin1String(ResultListView::staticMetaObject.className())) {
        if (auto* const view = qobject_cast<ResultListView*>(object)) {
            return new ResultListAccessible(view);
        }
    }
    return nullptr;
}

// The list's interface (made on first use: one per list, whatever its length).
ResultListAccessible* listInterface(ResultListView& view) {
    // Null when the view's interface is not a ResultListAccessible; each caller checks for it.
    return dynamic_cast<ResultListAccessible*>(QAccessible::queryAccessibleInterface(&view));
}

}  // namespace

void installResultListAccessibility() {
    // A function-local static is initialized once, so the factory is installed once however many
    // views are built.
    static const bool installed = [] {
        QAccessible::installFactory(resultListFactory);
        return true;
    }();
    static_cast<void>(installed);
}

// Does nothing when the current row has not moved. Otherwise SelectionRemove goes to the previous
// row if it still exists, then Selection and focus to the new row; a previousRow of -1 posts no
// removal.
void announceCurrentRow(ResultListView& view, int previousRow) {
    ResultListAccessible* const list = listInterface(view);
    const int row = view.currentRow();
    if (list == nullptr || row == previousRow) {
        return;
    }
    list->rowsChanged();
    if (previousRow >= 0 && previousRow < list->rowCount()) {
        QAccessibleEvent removed(list, QAccessible::SelectionRemove);
        removed.setChild(previousRow);
        QAccessible::updateAccessibility(&removed);
    }
    if (row >= 0) {
        QAccessibleEvent selected(list, QAccessible::Selection);
        selected.setChild(row);
        QAccessible::updateAccessibility(&selected);
        announceFocusedRow(view);
    }
}

void announceFocusedRow(ResultListView& view) {
    ResultListAccessible* const list = listInterface(view);
    // Focus is posted only while the view has focus and a current row is set.
    if (list != nullptr && view.hasFocus() && view.currentRow() >= 0) {
        QAccessibleEvent focus(list, QAccessible::Focus);
        focus.setChild(view.currentRow());
        QAccessible::updateAccessibility(&focus);
    }
}

void announceRowsChanged(ResultListView& view) {
    if (ResultListAccessible* const list = listInterface(view)) {
        list->rowsChanged();
    }
}

}  // namespace kob::browser
