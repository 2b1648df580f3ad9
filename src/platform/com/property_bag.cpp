/*
 * Holds saved properties as a vector of name and value pairs, in first-written order, searched
 * linearly with case ignored. Writing follows a by-reference value and stores what it points at;
 * reading converts the stored value to the type of the caller's default. The three-argument write
 * uses sameValue to drop a property equal to its default, so the bag keeps only differences.
 */
#include "property_bag.h"

#include <algorithm>

namespace kob::com {
namespace {

// A 16-bit value is tried first, then a 32-bit one: a 16-bit 5 and a 32-bit 5 both give 5; any
// other type gives nothing.
std::optional<std::int32_t> integerOf(const Variant& value) {
    if (const auto narrow = value.int16()) {
        return *narrow;
    }
    return value.int32();
}

}  // namespace

std::ptrdiff_t PropertyBag::indexOf(QStringView name) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
        // The first match wins; write never adds a second entry for a name that differs only in
        // case.
        return QStringView(entry.first).compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == entries_.end() ? -1 : found - entries_.begin();
}

std::optional<Variant> PropertyBag::value(QStringView name) const {
    const std::ptrdiff_t index = indexOf(name);
    if (index < 0) {
        return std::nullopt;
    }
    return entries_[static_cast<std::size_t>(index)].second;
}

HRESULT PropertyBag::read(QStringView name, const Variant& defaultValue, Variant& out) const {
    const auto stored = value(name);
    if (!stored) {
        out = defaultValue;
        return S_OK;
    }
    // An empty default names no target type, so the stored value is returned as it is.
    if (defaultValue.isEmpty()) {
        out = *stored;
        return S_OK;
    }
    Variant target;
    // The default may itself be a reference; the type it points at is the target.
    if (const HRESULT followed = defaultValue.dereference(target); FAILED(followed)) {
        return followed;
    }
    // For example, a stored string "12" read with a 32-bit integer default of 0 is converted to
    // the integer 12.
    return stored->changeType(target.vt(), out);
}

HRESULT PropertyBag::write(QStringView name, const Variant& value) {
    Variant stored;
    if (const HRESULT followed = value.dereference(stored); FAILED(followed)) {
        return followed;
    }
    if (const std::ptrdiff_t index = indexOf(name); index >= 0) {
        // Replacing keeps the first-written spelling and position; only the value changes.
        entries_[static_cast<std::size_t>(index)].second = std::move(stored);
    } else {
        entries_.emplace_back(name.toString(), std::move(stored));
    }
    return S_OK;
}

HRESULT PropertyBag::write(QStringView name, const Variant& value, const Variant& defaultValue) {
    if (sameValue(value, defaultValue)) {
        remove(name);
        return S_OK;
    }
    return write(name, value);
}

bool PropertyBag::remove(QStringView name) {
    const std::ptrdiff_t index = indexOf(name);
    if (index < 0) {
        return false;
    }
    entries_.erase(entries_.begin() + index);
    return true;
}

QStringList PropertyBag::names() const {
    QStringList names;
    for (const auto& entry : entries_) {
        names.append(entry.first);
    }
    return names;
}

bool PropertyBag::sameValue(const Variant& left, const Variant& right) {
    Variant a;
    Variant b;
    // A reference that cannot be followed never counts as equal, so the write goes on to store or
    // fail.
    if (FAILED(left.dereference(a)) || FAILED(right.dereference(b))) {
        return false;
    }
    const auto leftInteger = integerOf(a);
    const auto rightInteger = integerOf(b);
    // A 16-bit 3 and a 32-bit 3 are equal here; any pair not both integers falls through to full
    // comparison, type included.
    if (leftInteger && rightInteger) {
        return *leftInteger == *rightInteger;
    }
    return a == b;
}

}  // namespace kob::com
