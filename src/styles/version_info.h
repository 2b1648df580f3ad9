#pragma once
// The program's version information, as the manifest carries it.

#include <QString>

namespace kob::styles {

struct VersionInfo {
    int major = 0;
    int minor = 0;
    int revision = 0;
    QString fileDescription;  // empty when there is none
    QString companyName;      // empty when there is none
};

// The version information the build gave the program.
VersionInfo buildVersionInfo();

}  // namespace kob::styles
