#include "drives_command.h"

#include <ostream>

#include "finder/ferret_identity.h"
#include "tools/kob_command.h"

namespace kob::tools {

namespace ferret = kob::finder::ferret;

com::Outcome FerretClient::create(const com::PropertyBag* saved,
                                  std::unique_ptr<FerretClient>& out) {
    std::unique_ptr<com::HostedControl> control;
    com::Outcome outcome =
        com::HostedControl::create(QString::fromUtf16(ferret::kProgId), nullptr, saved, control);
    if (outcome.succeeded()) {
        out.reset(new FerretClient(std::move(control)));
    }
    return outcome;
}

com::Outcome FerretClient::get(com::DISPID member, com::Variant& value) {
    return control_->getProperty(member, value);
}

com::Outcome FerretClient::get(com::DISPID member, std::int32_t index, com::Variant& value) {
    std::vector<com::Variant> arguments{com::Variant::fromInt32(index)};
    return control_->invoke(member, com::DISPATCH_PROPERTYGET, arguments, &value);
}

com::Outcome FerretClient::put(com::DISPID member, const com::Variant& value) {
    return control_->setProperty(member, value);
}

com::Outcome FerretClient::call(com::DISPID member, std::vector<com::Variant>& arguments,
                                com::Variant* result) {
    return control_->invoke(member, com::DISPATCH_METHOD, arguments, result);
}

com::Outcome FerretClient::driveEntries(QStringList& out) {
    com::Variant count;
    if (com::Outcome read = get(ferret::dispid::kDriveListCount, count); read.failed()) {
        return read;
    }
    QStringList entries;
    for (std::int32_t index = 0; index < numberOf(count); ++index) {
        com::Variant entry;
        if (com::Outcome read = get(ferret::dispid::kDriveList, index, entry); read.failed()) {
            return read;
        }
        entries.append(textOf(entry));
    }
    out = std::move(entries);
    return com::Outcome::success();
}

QString textOf(const com::Variant& value) {
    com::Variant text;
    return com::SUCCEEDED(value.changeType(com::VT_BSTR, text)) ? text.string().value_or(QString())
                                                                : QString();
}

std::int32_t numberOf(const com::Variant& value) {
    com::Variant number;
    return com::SUCCEEDED(value.changeType(com::VT_I4, number)) ? number.int32().value_or(0) : 0;
}

int runDrivesCommand(const QStringList& arguments, Console& console) {
    if (!arguments.isEmpty()) {
        console.err() << "kob: \"drives\" takes no argument \"" << arguments.first().toStdString()
                      << "\".\n";
        return kExitError;
    }
    std::unique_ptr<FerretClient> ferret;
    QStringList entries;
    com::Outcome outcome = FerretClient::create(nullptr, ferret);
    if (outcome.succeeded()) {
        outcome = ferret->driveEntries(entries);
    }
    if (outcome.failed()) {
        console.err() << "kob: " << outcome.message.toStdString() << '\n';
        return kExitError;
    }
    for (const QString& entry : entries) {
        console.out() << entry.toStdString() << '\n';
    }
    return kExitSuccess;
}

}  // namespace kob::tools
