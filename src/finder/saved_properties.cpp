/*
 * Saves and restores the control's ten settings through one table whose rows each pair a name and
 * a default with a getter and a setter on the model's components. Saving and loading both walk the
 * table top to bottom. Saving stops at the first failing write. Loading notes the first failing
 * read, skips that row and goes on, and it never checks a setter's result.
 */
#include "saved_properties.h"

#include <functional>
#include <vector>

namespace kob::finder {
namespace {

using com::Variant;

// One saved value: its name, its default, and how it is read from and given
// back to its component.
struct Row {
    // Kept as a UTF-16 literal and turned into a QString each time a row is written or read.
    const char16_t* name;
    Variant defaultValue;
    std::function<Variant(FinderModel&)> get;
    std::function<void(FinderModel&, const Variant&)> set;
};

Variant text(const QString& value) {
    return Variant::fromString(value);
}

// When string() yields nothing, the setter gets the empty string.
QString textOf(const Variant& value) {
    return value.string().value_or(QString());
}

// When int32() yields nothing, the setter gets 0.
std::int32_t numberOf(const Variant& value) {
    return value.int32().value_or(0);
}

// Built once, on the first call, and shared by saving and loading. Restoring runs in row order, so
// each setter acts on the state the rows above it left, and the drive row runs last, after
// FolderPath.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        {u"FileName", text(QStringLiteral("0")),
         [](FinderModel& m) { return text(m.files().fileName()); },
         [](FinderModel& m, const Variant& v) { m.files().setFileName(textOf(v)); }},
        {u"FileListIndex", Variant::fromInt32(0),
         [](FinderModel& m) { return Variant::fromInt32(m.files().listIndex()); },
         [](FinderModel& m, const Variant& v) { m.files().setListIndex(numberOf(v)); }},
        {u"FilePath", text(QStringLiteral("0")),
         [](FinderModel& m) { return text(m.files().path()); },
         [](FinderModel& m, const Variant& v) { m.files().setPath(textOf(v)); }},
        {u"FilePattern", text(QStringLiteral("*.*")),
         [](FinderModel& m) { return text(m.files().pattern()); },
         [](FinderModel& m, const Variant& v) { m.files().setPattern(textOf(v)); }},
        {u"FolderListIndex", Variant::fromInt32(0),
         [](FinderModel& m) { return Variant::fromInt32(m.folders().listIndex()); },
         [](FinderModel& m, const Variant& v) { m.folders().setListIndex(numberOf(v)); }},
        {u"FolderPath", text(QStringLiteral("0")),
         [](FinderModel& m) { return text(m.folders().path()); },
         [](FinderModel& m, const Variant& v) { m.folders().setPath(textOf(v)); }},
        {u"List0", text(QStringLiteral("0")),
         [](FinderModel& m) { return text(m.results().list(0)); },
         [](FinderModel& m, const Variant& v) { m.results().setList(0, textOf(v)); }},
        {u"ListIndex", Variant::fromInt32(0),
         [](FinderModel& m) { return Variant::fromInt32(m.results().listIndex()); },
         [](FinderModel& m, const Variant& v) { m.results().setListIndex(numberOf(v)); }},
        {u"DriveListIndex", Variant::fromInt32(0),
         [](FinderModel& m) { return Variant::fromInt32(m.drives().listIndex()); },
         [](FinderModel& m, const Variant& v) { m.drives().setListIndex(numberOf(v)); }},
        {u"Drive", text(QString()),
         [](FinderModel& m) {
             // The entry starts empty and is whatever drive() leaves in it; drive()'s own result
             // is not looked at.
             QString entry;
             m.drives().drive(entry);
             return text(entry);
         },
         [](FinderModel& m, const Variant& v) { m.drives().setDrive(textOf(v)); }},
    };
    return table;
}

}  // namespace

com::HRESULT saveProperties(FinderModel& model, com::PropertyBag& bag) {
    for (const Row& row : rows()) {
        const QString name = QString::fromUtf16(row.name);
        // A failing write ends the save with that failure; the rows before it stay written and the
        // rows after it are not written.
        if (const com::HRESULT result = bag.write(name, row.get(model), row.defaultValue);
            com::FAILED(result)) {
            return result;
        }
    }
    return com::S_OK;
}

com::HRESULT loadProperties(FinderModel& model, const com::PropertyBag& bag) {
    // Keeps only the first read failure; later failures are still skipped but not reported.
    com::HRESULT firstFailure = com::S_OK;
    for (const Row& row : rows()) {
        Variant value;
        const com::HRESULT read = bag.read(QString::fromUtf16(row.name), row.defaultValue, value);
        if (com::FAILED(read)) {
            if (com::SUCCEEDED(firstFailure)) {
                firstFailure = read;
            }
            continue;
        }
        // Runs only for a row whose read succeeded.
        row.set(model, value);
    }
    return firstFailure;
}

}  // namespace kob::finder
