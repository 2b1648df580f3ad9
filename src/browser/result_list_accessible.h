#pragma once
// The result list as assistive technology sees it: a list whose rows are list
// items named by their hit lines, with the current row selected and focused.
//
// Rows are reached by index and their interfaces made only when asked for, so
// a list of millions of hits costs nothing until a screen reader reads it,
// and then only for the rows it reads. Events: the current row's focus and
// selection, and a table-model change for every change of the rows.

class QWidget;

namespace kob::browser {

class ResultListView;

// Makes the result list's accessible interface the one assistive technology gets.
void installResultListAccessibility();

// Tell assistive technology of a change (each costs the same whatever the
// number of rows).
void announceCurrentRow(ResultListView& view, int previousRow);
void announceFocusedRow(ResultListView& view);
void announceRowsChanged(ResultListView& view);

}  // namespace kob::browser
