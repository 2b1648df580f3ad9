/*
 * Fills a VersionInfo from the build's constants, converting the UTF-8 description and company
 * name to QString.
 */
#include "styles/version_info.h"

#include "build_info.h"

namespace kob::styles {

VersionInfo buildVersionInfo() {
    return {kob::build::kVersionMajor, kob::build::kVersionMinor, kob::build::kVersionRevision,
            QString::fromUtf8(kob::build::kFileDescription),
            QString::fromUtf8(kob::build::kCompanyName)};
}

}  // namespace kob::styles
