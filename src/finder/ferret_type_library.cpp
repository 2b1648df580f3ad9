/*
 * Describes the control's type library as data: the _Ferret dispatch interface with each member's
 * kind, parameters and result type, the creatable class Ferret, and its event interface. Small
 * helpers build function descriptions, and members() calls them in the interface's function-table
 * order, which is not the order of the dispatch identifiers. makeFerretTypeLibrary assembles the
 * three types under the identifiers from ferret_identity.h. The same library is handed to the
 * dispatcher in ferret_control.cpp and exported by the module.
 */
#include "ferret_type_library.h"

#include <vector>

#include "ferret_identity.h"

namespace kob::finder {
namespace {

using com::FunctionDescription;
using com::FunctionKind;
using com::ParameterDescription;
using com::VARTYPE;
namespace id = ferret::dispid;

// Help texts shared by several members: every listed member carries the list text, every count the
// count text, every index the index text, and both paths the path text.
const QString kListText =
    QStringLiteral("Returns/sets the items contained in a control's list portion.");
const QString kCountText =
    QStringLiteral("Returns the number of items in the list portion of a control.");
const QString kIndexText =
    QStringLiteral("Returns/sets the index of the currently selected item in the control.");
const QString kPathText = QStringLiteral("Returns/sets the current path.");

// helpText defaults to an empty QString for the members given none: SearchFlag, SearchingInDir,
// Search, ResetSearch and DriveLatterOnly.
FunctionDescription function(const char* name, com::DISPID dispid, FunctionKind kind,
                             std::vector<ParameterDescription> parameters, VARTYPE result,
                             const QString& helpText = QString()) {
    FunctionDescription described;
    described.name = QString::fromUtf8(name);
    described.id = dispid;
    described.kind = kind;
    described.parameters = std::move(parameters);
    described.result = result;
    described.helpText = helpText;
    return described;
}

// The 32-bit (VT_I4) Index parameter that every listed member's read takes.
ParameterDescription index() {
    return {QStringLiteral("Index"), com::VT_I4, false};
}

// The unnamed parameter that a property write takes its value through.
ParameterDescription value(VARTYPE type) {
    return {QString(), type, false};
}

// A property's read and write, read first.
void property(std::vector<FunctionDescription>& out, const char* name, com::DISPID dispid,
              VARTYPE type, const QString& helpText = QString()) {
    // Read and write share one dispatch identifier and differ only in kind. The write takes the
    // value as its one parameter and returns VT_EMPTY.
    out.push_back(function(name, dispid, FunctionKind::PropertyGet, {}, type, helpText));
    out.push_back(
        function(name, dispid, FunctionKind::PropertyPut, {value(type)}, com::VT_EMPTY, helpText));
}

// Adds only a PropertyGet entry; the counts and Sorted are declared read-only this way.
void readOnly(std::vector<FunctionDescription>& out, const char* name, com::DISPID dispid,
              VARTYPE type, const QString& helpText) {
    out.push_back(function(name, dispid, FunctionKind::PropertyGet, {}, type, helpText));
}

// A listed read takes Index and returns a string under the list help text. It adds no write entry.
void listed(std::vector<FunctionDescription>& out, const char* name, com::DISPID dispid) {
    out.push_back(
        function(name, dispid, FunctionKind::PropertyGet, {index()}, com::VT_BSTR, kListText));
}

// Each call appends in table order, so moving one moves that function's place in the interface.
// The 11 property calls give 22 entries; with 3 listed reads, 5 read-only reads, the two List
// entries and 5 methods, that makes 37.
std::vector<FunctionDescription> members() {
    using com::VT_BOOL;
    using com::VT_BSTR;
    using com::VT_EMPTY;
    using com::VT_I2;
    using com::VT_I4;
    using com::VT_VARIANT;
    std::vector<FunctionDescription> out;
    property(out, "SearchFlag", id::kSearchFlag, VT_I2);
    property(out, "SearchingInDir", id::kSearchingInDir, VT_BSTR);
    property(out, "Filename", id::kFilename, VT_BSTR,
             QStringLiteral("Returns/sets the path and filename of a selected file."));
    listed(out, "FileList", id::kFileList);
    readOnly(out, "FileListCount", id::kFileListCount, VT_I4, kCountText);
    property(out, "FileListIndex", id::kFileListIndex, VT_I4, kIndexText);
    property(out, "FilePath", id::kFilePath, VT_BSTR, kPathText);
    property(out, "FilePattern", id::kFilePattern, VT_BSTR,
             QStringLiteral("Returns/sets a value indicating the filenames displayed in a "
                            "control at run time."));
    listed(out, "DriveList", id::kDriveList);
    listed(out, "FolderList", id::kFolderList);
    readOnly(out, "FolderListCount", id::kFolderListCount, VT_I4, kCountText);
    property(out, "FolderListIndex", id::kFolderListIndex, VT_I4, kIndexText);
    property(out, "FolderPath", id::kFolderPath, VT_BSTR, kPathText);
    // List is the one listed member that can also be written. Its write takes Index and then the
    // value, so both entries are built by hand rather than through listed.
    out.push_back(
        function("List", id::kList, FunctionKind::PropertyGet, {index()}, VT_BSTR, kListText));
    out.push_back(function("List", id::kList, FunctionKind::PropertyPut, {index(), value(VT_BSTR)},
                           VT_EMPTY, kListText));
    readOnly(out, "ListCount", id::kListCount, VT_I4, kCountText);
    property(out, "ListIndex", id::kListIndex, VT_I4, kIndexText);
    readOnly(out, "Sorted", id::kSorted, VT_BOOL,
             QStringLiteral("Indicates whether the elements of a control are automatically "
                            "sorted alphabetically."));
    out.push_back(function("Clear", id::kClear, FunctionKind::Method, {}, VT_EMPTY,
                           QStringLiteral("Clears the contents of a control or the system "
                                          "Clipboard.")));
    readOnly(out, "DriveListCount", id::kDriveListCount, VT_I4, kCountText);
    property(out, "DriveListIndex", id::kDriveListIndex, VT_I4, kIndexText);
    // Search and DriveLatterOnly each take one named string parameter and return a string. Unlike
    // the other helpers' parameters, theirs are marked with true rather than false.
    out.push_back(function("Search", id::kSearch, FunctionKind::Method,
                           {{QStringLiteral("Filename"), VT_BSTR, true}}, VT_BSTR));
    // Declares a VARIANT result, which FerretControl::resetSearch fills with an empty variant.
    out.push_back(function("ResetSearch", id::kResetSearch, FunctionKind::Method, {}, VT_VARIANT));
    property(out, "Drive", id::kDrive, VT_BSTR,
             QStringLiteral("Returns/sets the selected drive at run time."));
    out.push_back(function("DriveLatterOnly", id::kDriveLatterOnly, FunctionKind::Method,
                           {{QStringLiteral("DriveLatterWithLabelName"), VT_BSTR, true}}, VT_BSTR));
    // Uses com::DISPID_ABOUTBOX as its identifier, as set in ferret_identity.h.
    out.push_back(function("ShowAbout", id::kShowAbout, FunctionKind::Method, {}, VT_EMPTY,
                           QStringLiteral("About The Author")));
    return out;
}

}  // namespace

com::TypeLibrary makeFerretTypeLibrary() {
    com::TypeLibrary library;
    library.guid = ferret::kTypeLibrary;
    library.name = QStringLiteral("Project1");
    library.helpText = QStringLiteral("Project1");
    library.majorVersion = ferret::kMajorVersion;
    library.minorVersion = ferret::kMinorVersion;
    library.locale = ferret::kLocale;
    library.flags = com::library_flags::kControl;

    // The interface is declared dual, hidden, non-extensible and an automation interface.
    com::TypeDescription interface;
    interface.kind = com::TypeKind::DispatchInterface;
    interface.guid = ferret::kInterface;
    interface.name = QStringLiteral("_Ferret");
    interface.flags = com::type_flags::kDual | com::type_flags::kHidden |
                      com::type_flags::kNonExtensible | com::type_flags::kAutomation;
    interface.functions = members();

    // The class names _Ferret as its default interface and __Ferret as its default source.
    com::TypeDescription coclass;
    coclass.kind = com::TypeKind::Class;
    coclass.guid = ferret::kClass;
    coclass.name = QStringLiteral("Ferret");
    coclass.flags = com::type_flags::kCanCreate | com::type_flags::kControl;
    coclass.defaultInterface = ferret::kInterface;
    coclass.defaultSource = ferret::kEvents;

    com::TypeDescription events;
    events.kind = com::TypeKind::DispatchInterface;
    events.guid = ferret::kEvents;
    events.name = QStringLiteral("__Ferret");
    // __Ferret is given no functions, so the control declares no events.
    events.flags = com::type_flags::kHidden | com::type_flags::kNonExtensible;

    library.types = {std::move(interface), std::move(coclass), std::move(events)};
    return library;
}

}  // namespace kob::finder
