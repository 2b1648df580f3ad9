#include "indexing/ferret_client.h"

#include "finder/ferret_identity.h"

namespace kob::indexing {

namespace dispid = kob::finder::ferret::dispid;

com::Outcome FerretClient::create(const QString& progId, const com::PropertyBag* saved,
                                  std::unique_ptr<FerretClient>& out) {
    std::unique_ptr<com::HostedControl> control;
    com::Outcome outcome = com::HostedControl::create(progId, nullptr, saved, control);
    if (outcome.succeeded()) {
        out.reset(new FerretClient(std::move(control)));
    }
    return outcome;
}

com::Outcome FerretClient::get(com::DISPID member, com::Variant& value) {
    return control_->getProperty(member, value);
}

com::Outcome FerretClient::get(com::DISPID member, std::int32_t& index, com::Variant& value) {
    std::vector<com::Variant> arguments{com::Variant::byRef(&index)};
    return control_->invoke(member, com::DISPATCH_PROPERTYGET, arguments, &value);
}

com::Outcome FerretClient::put(com::DISPID member, const com::Variant& value) {
    return control_->setProperty(member, value);
}

com::Outcome FerretClient::call(com::DISPID member, std::vector<com::Variant>& arguments,
                                com::Variant* result) {
    return control_->invoke(member, com::DISPATCH_METHOD, arguments, result);
}

com::Outcome FerretClient::call(com::DISPID member) {
    std::vector<com::Variant> none;
    return call(member, none);
}

com::Outcome FerretClient::driveEntries(QStringList& out) {
    com::Variant count;
    if (com::Outcome read = get(dispid::kDriveListCount, count); read.failed()) {
        return read;
    }
    QStringList entries;
    const std::int32_t total = numberOf(count);
    for (std::int32_t index = 0; index < total; ++index) {
        com::Variant entry;
        if (com::Outcome read = get(dispid::kDriveList, index, entry); read.failed()) {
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

}  // namespace kob::indexing
