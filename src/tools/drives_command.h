#pragma once
// The kob tool's side of the Ferret control, and "kob drives".
//
// FerretClient: the control created from its registration and called only
// through Invoke by dispatch identifier, as the program's Index Volume
// window calls it.
//
// "kob drives" prints the control's drive list, one entry per line, in its
// order ("c:", "d: [BACKUP]"). Exit status 0, or 2 when the control cannot
// be created or read.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/host.h"
#include "platform/com/outcome.h"
#include "platform/com/property_bag.h"
#include "platform/com/variant.h"
#include "tools/console.h"

namespace kob::tools {

class FerretClient {
public:
    // Creates "Project1.Ferret" from the process's registry, with saved
    // properties when given.
    static com::Outcome create(const com::PropertyBag* saved, std::unique_ptr<FerretClient>& out);

    // Reads a property (with an index when the member takes one).
    com::Outcome get(com::DISPID member, com::Variant& value);
    com::Outcome get(com::DISPID member, std::int32_t index, com::Variant& value);
    com::Outcome put(com::DISPID member, const com::Variant& value);
    com::Outcome call(com::DISPID member, std::vector<com::Variant>& arguments,
                      com::Variant* result = nullptr);

    // The drive list's entries, in order.
    com::Outcome driveEntries(QStringList& out);

private:
    explicit FerretClient(std::unique_ptr<com::HostedControl> control)
        : control_(std::move(control)) {}
    std::unique_ptr<com::HostedControl> control_;
};

// The text of a value read from the control (numbers in decimal).
QString textOf(const com::Variant& value);
// A number read from the control; 0 when it is none.
std::int32_t numberOf(const com::Variant& value);

// arguments: those after "drives" (there must be none).
int runDrivesCommand(const QStringList& arguments, Console& console);

}  // namespace kob::tools
