/*
 * Wraps the hosted control so that every read, write and call returns an outcome beside its value.
 * create builds a HostedControl from a programmatic identifier and optional saved properties. get,
 * put and call forward to the control's property and invoke entry points, packing each result into
 * a Reading. textOf and numberOf turn the variants read back into text or a 32-bit number, giving
 * empty text or 0 when conversion fails.
 */
#include "indexing/ferret_client.h"

#include "platform/locations.h"

namespace kob::indexing {

Reading<std::unique_ptr<FerretClient>> FerretClient::create(const QString& progId,
                                                            const com::PropertyBag* saved) {
    std::unique_ptr<com::HostedControl> control;
    Reading<std::unique_ptr<FerretClient>> created;
    // The control's library is installed beside the program: a message on a
    // missing registration names it there.
    created.outcome = com::HostedControl::create(progId, nullptr, saved, control,
                                                 platform::programFolder() + u"/libFerret.so");
    // Only a successful creation yields a client; on failure the value stays null and the outcome
    // carries the message.
    if (created.succeeded()) {
        created.value.reset(new FerretClient(std::move(control)));
    }
    return created;
}

Reading<com::Variant> FerretClient::get(com::DISPID member) {
    Reading<com::Variant> read;
    read.outcome = control_->getProperty(member, read.value);
    return read;
}

Reading<com::Variant> FerretClient::get(com::DISPID member, std::int32_t& index) {
    com::Variant arguments[] = {com::Variant::byRef(&index)};  // no allocation per entry read
    Reading<com::Variant> read;
    read.outcome = control_->invoke(member, com::DISPATCH_PROPERTYGET, arguments, &read.value);
    return read;
}

com::Outcome FerretClient::put(com::DISPID member, const com::Variant& value) {
    return control_->setProperty(member, value);
}

// The arguments arrive by value and go to invoke as given; with none the call takes no arguments.
Reading<com::Variant> FerretClient::call(com::DISPID member, std::vector<com::Variant> arguments) {
    Reading<com::Variant> result;
    result.outcome = control_->invoke(member, com::DISPATCH_METHOD, arguments, &result.value);
    return result;
}

// A value that is already a string is moved out unchanged; anything else is converted to a string
// variant, and a failed conversion gives empty text.
QString textOf(const com::Variant& value) {
    if (std::optional<QString> text = value.string()) {
        return std::move(*text);  // the entries of a walk: already text
    }
    com::Variant text;
    return com::SUCCEEDED(value.changeType(com::VT_BSTR, text)) ? text.string().value_or(QString())
                                                                : QString();
}

// A failed conversion and a genuine zero both give 0, so the result alone cannot tell them apart.
std::int32_t numberOf(const com::Variant& value) {
    com::Variant number;
    return com::SUCCEEDED(value.changeType(com::VT_I4, number)) ? number.int32().value_or(0) : 0;
}

}  // namespace kob::indexing
