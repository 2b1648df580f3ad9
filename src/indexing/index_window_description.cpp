#include "indexing/index_window_description.h"

#include <QFile>

namespace kob::indexing {

com::Outcome indexWindowFerret(com::ControlDescription& out) {
    const QString source = QStringLiteral(":/kob-delv/windows/index_volume_window.kdw");
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        return com::Outcome::failure(
            com::E_FAIL,
            u"The program's description of its Index Volume window (" + source + u") is missing.");
    }
    com::WindowDescription description;
    if (com::Outcome read = com::WindowDescription::fromText(file.readAll(), source, description);
        read.failed()) {
        return read;
    }
    const com::ControlDescription* ferret = description.findControl(u"Ferret1");
    if (ferret == nullptr) {
        return com::Outcome::failure(
            com::E_FAIL, u"The description " + source + u" holds no control named Ferret1.");
    }
    out = *ferret;
    return com::Outcome::success();
}

}  // namespace kob::indexing
