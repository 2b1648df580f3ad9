#pragma once
// The control's search: a walk of the folder list's open folder and every
// folder below it, appending the full path of every file whose name matches
// a pattern to the result list.
//
// The walk reads nothing itself: it moves the folder list from folder to
// folder and reads the names the folder list and the file list show. Order
// of the result list: depth first; the subfolders of a folder from the last
// to the first in name order; a folder's own files (in the file list's
// order) after everything found below it, so the starting folder's files
// come last. An entry is the folder's path, a backslash unless that path is
// a drive root, and the file name.
//
// It yields to the host's event loop once per folder it enters; there the
// host may stop it by setting the search flag to 0 (ResetSearch), which ends
// the walk at the next folder it enters, through every level at once.
//
// A subfolder that cannot be opened is skipped silently, as if it were
// empty: the walk goes on with the next subfolder and then the folder's own
// files. When the result list cannot grow, "Out of Memory! Abandoning
// search..." is shown once and the walk ends with what it found so far.

#include <QString>

#include "finder_model.h"
#include "platform/com/com_types.h"

namespace kob::finder {

// Search(pattern): opens instead of walking when a subfolder is highlighted
// in the folder list; otherwise sets the file list's pattern, walks, and
// puts the file list on the folder list's folder. A failing step shows
// "Please make sure the disk is in the drive and close the door." and the
// next step runs. Always returns the empty string.
QString search(FinderModel& model, const QString& pattern);

// ResetSearch(): empties the result list, sets the flag to 0, puts the
// folder list (and with it the file list) on the process's current folder
// and selects that folder's drive. The first failing step's failure is
// returned; the steps before it stay done.
com::HRESULT resetSearch(FinderModel& model);

}  // namespace kob::finder
