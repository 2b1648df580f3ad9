#pragma once
// The control's saved properties: ten values that say where its lists
// stand, written to and read from the host's property bag in this order:
//
//   FileName         string  "0"    the file list's highlighted name
//   FileListIndex    integer 0      the file list's highlighted index
//   FilePath         string  "0"    the file list's folder
//   FilePattern      string  "*.*"  the file list's pattern
//   FolderListIndex  integer 0      the folder list's highlighted index
//   FolderPath       string  "0"    the folder list's folder
//   List0            string  "0"    entry 0 of the result list
//   ListIndex        integer 0      the result list's highlighted index
//   DriveListIndex   integer 0      the drive list's selected index
//   Drive            string  ""     the drive list's selected entry
//
// Each value is written with its default, so the bag leaves out a value
// equal to it (an empty file name is stored, a pattern of "*.*" is not), and
// a value the bag lacks reads as its default. Names match in any letter case.

#include "finder_model.h"
#include "platform/com/com_types.h"
#include "platform/com/property_bag.h"

namespace kob::finder {

// Writes the ten values; the bag's first failure is returned.
com::HRESULT saveProperties(FinderModel& model, com::PropertyBag& bag);

// Gives each value to its component, in order, as any other setting would
// (restoring the drive may move the folder list to that drive's current
// folder). A value its component refuses — a saved folder that is gone, the
// default "0" taken as a folder — is skipped and the later ones are still
// restored. A stored value of a type that does not convert is skipped too,
// and its failure (DISP_E_TYPEMISMATCH) returned once all rows have run.
com::HRESULT loadProperties(FinderModel& model, const com::PropertyBag& bag);

}  // namespace kob::finder
