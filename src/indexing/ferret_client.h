#pragma once
// The Ferret control as the program reaches it: created from its
// registration, with the saved properties of the window that holds it, and
// called only through Invoke by dispatch identifier. The Index Volume window
// and the kob tool's "drives" and "index" use it alike.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/host.h"
#include "platform/com/outcome.h"
#include "platform/com/property_bag.h"
#include "platform/com/variant.h"

namespace kob::indexing {

class FerretClient {
public:
    // Creates the control registered under progId (in this process's
    // registry), from saved properties when given, else with its defaults.
    // A failure's message names the cause and how to put it right.
    static com::Outcome create(const QString& progId, const com::PropertyBag* saved,
                               std::unique_ptr<FerretClient>& out);

    // Reads a property.
    com::Outcome get(com::DISPID member, com::Variant& value);
    // Reads an indexed property. The index goes by reference to the caller's
    // own integer, as a host's variables do.
    com::Outcome get(com::DISPID member, std::int32_t& index, com::Variant& value);
    com::Outcome put(com::DISPID member, const com::Variant& value);
    // Calls a method; arguments in their natural order.
    com::Outcome call(com::DISPID member, std::vector<com::Variant>& arguments,
                      com::Variant* result = nullptr);
    com::Outcome call(com::DISPID member);

    // The drive list's entries, in order.
    com::Outcome driveEntries(QStringList& out);

private:
    explicit FerretClient(std::unique_ptr<com::HostedControl> control)
        : control_(std::move(control)) {}
    std::unique_ptr<com::HostedControl> control_;
};

// The text of a value read from the control (numbers in decimal); empty
// when it has none.
QString textOf(const com::Variant& value);
// A number read from the control; 0 when it is none.
std::int32_t numberOf(const com::Variant& value);

}  // namespace kob::indexing
