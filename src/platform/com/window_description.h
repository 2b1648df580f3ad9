#pragma once
// The stored description of a host window's controls: for each control its
// name, its programmatic identifier and its saved properties, from which the
// control's property bag is filled when the window is created. The text form
// is described in docs/window-description-format.md.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

#include "com_export.h"
#include "outcome.h"
#include "property_bag.h"

namespace kob::com {

struct ControlDescription {
    QString name;    // unique on its window ignoring case, e.g. "Ferret1"
    QString progId;  // e.g. "Project1.Ferret"
    PropertyBag properties;

    friend bool operator==(const ControlDescription&, const ControlDescription&) = default;
};

struct KOB_COM_EXPORT WindowDescription {
    std::vector<ControlDescription> controls;

    // The control with that name in any letter case; null when absent.
    const ControlDescription* findControl(QStringView name) const;

    // The text form. Fails with E_INVALIDARG for a description that could not
    // be read back: a control without a name or with a name used twice, a
    // ProgID that is no valid key name, a property without a name.
    Outcome toText(QByteArray& text) const;
    // Reads the text form; `source` names the text in messages. Anything
    // damaged gives E_FAIL and a message naming where (line and column,
    // or control and property) and the fault.
    static Outcome fromText(QByteArrayView text, const QString& source, WindowDescription& out);

    // The same through a file (any path the platform's file functions take).
    // A missing file gives CTL_E_PATHNOTFOUND; saving replaces the file in one step.
    static Outcome load(const QString& path, WindowDescription& out);
    Outcome save(const QString& path) const;

    friend bool operator==(const WindowDescription&, const WindowDescription&) = default;
};

}  // namespace kob::com
