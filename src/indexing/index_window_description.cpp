/*
 * Reads the program's built-in window description from the Qt resource, parses it and returns the
 * entry for the control Ferret1. Each failure, whether the resource cannot be opened, the text
 * cannot be parsed or the control is absent, returns a failed outcome whose message names the
 * source, together with an empty value.
 */
#include "indexing/index_window_description.h"

#include <QFile>

namespace kob::indexing {

Reading<com::ControlDescription> indexWindowFerret() {
    const QString source = QStringLiteral(":/kob-delv/windows/index_volume_window.kdw");
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        return {com::Outcome::failure(com::E_FAIL,
                                      u"The program's description of its Index "
                                      u"Volume window (" +
                                          source + u") is missing."),
                {}};
    }
    com::WindowDescription description;
    if (com::Outcome read = com::WindowDescription::fromText(file.readAll(), source, description);
        read.failed()) {
        return {std::move(read), {}};
    }
    // The found entry lives inside `description`, so it is copied into the result before this
    // function returns.
    const com::ControlDescription* ferret = description.findControl(u"Ferret1");
    if (ferret == nullptr) {
        return {com::Outcome::failure(com::E_FAIL, u"The description " + source +
                                                       u" holds no control named Ferret1."),
                {}};
    }
    return {com::Outcome::success(), *ferret};
}

}  // namespace kob::indexing
