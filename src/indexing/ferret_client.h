#pragma once
// The Ferret control as the program reaches it: created from its
// registration, with the saved properties of the window that holds it, and
// called only through Invoke by dispatch identifier. Only the drive walk
// (drive_walk.h) uses it; everything else goes through the walk.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/host.h"
#include "platform/com/outcome.h"
#include "platform/com/property_bag.h"
#include "platform/com/variant.h"

namespace kob::indexing {

// A value read from the control, or the failure that kept it from being read.
template <typename T>
struct [[nodiscard]] Reading {
    com::Outcome outcome;
    T value{};

    bool succeeded() const { return outcome.succeeded(); }
    bool failed() const { return outcome.failed(); }
};

class FerretClient {
public:
    // Creates the control registered under progId (in this process's
    // registry), from saved properties when given, else with its defaults.
    // A failure's message names the cause and how to put it right.
    [[nodiscard]] static Reading<std::unique_ptr<FerretClient>> create(
        const QString& progId, const com::PropertyBag* saved);

    // Reads a property.
    Reading<com::Variant> get(com::DISPID member);
    // Reads an indexed property. The index goes by reference to the caller's
    // own integer, as a host's variables do.
    Reading<com::Variant> get(com::DISPID member, std::int32_t& index);
    [[nodiscard]] com::Outcome put(com::DISPID member, const com::Variant& value);
    // Calls a method; arguments in their natural order.
    Reading<com::Variant> call(com::DISPID member, std::vector<com::Variant> arguments = {});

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
