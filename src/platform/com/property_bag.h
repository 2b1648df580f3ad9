#pragma once
// The saved properties of one control: named values, as a host keeps them
// (in a window description) and hands them to the control when it creates it.
//
// Names are matched ignoring case and keep the spelling they were first
// written with; the bag keeps them in the order they were first written.
// Values are never references: a by-reference value is stored as the value it
// refers to.
//
// The saved-properties convention: a control writes each property with its
// default, and a property equal to its default is left out, so the bag holds
// only what differs from a new control. Reading with the same default gives
// the value back either way.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

#include "com_export.h"
#include "com_types.h"
#include "variant.h"

namespace kob::com {

class KOB_COM_EXPORT PropertyBag {
public:
    // The stored value, as stored; nothing when the bag has no such property.
    std::optional<Variant> value(QStringView name) const;

    // The stored value converted to the default's type (kept as stored when
    // the default is empty), or the default when the bag has no such
    // property. A stored value that does not convert gives the conversion's
    // failure and leaves out unchanged.
    HRESULT read(QStringView name, const Variant& defaultValue, Variant& out) const;

    // Stores the value, replacing a stored one of the same name. E_POINTER
    // (nothing stored) for a reference that cannot be followed.
    HRESULT write(QStringView name, const Variant& value);
    // The same, but a value equal to the default removes the property
    // instead. Equal: the same type and value, integers of either width
    // compared by value.
    HRESULT write(QStringView name, const Variant& value, const Variant& defaultValue);

    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    // False when there is no such property.
    bool remove(QStringView name);
    QStringList names() const;
    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    // Whether two values count as equal for the saved-properties convention.
    static bool sameValue(const Variant& left, const Variant& right);

    // Same names, spelt alike, in the same order, with equal values.
    friend bool operator==(const PropertyBag&, const PropertyBag&) = default;

private:
    // The position of the property; -1 when absent.
    std::ptrdiff_t indexOf(QStringView name) const;

    std::vector<std::pair<QString, Variant>> entries_;
};

}  // namespace kob::com
