#pragma once
// The registry file's former text format (first line "KOB-DELV-REGISTRY 1",
// then "key PATH" and quoted value lines; see docs/registry-format.md), still
// read so that a registry written by an earlier version keeps working. The
// next change of the file writes it in the current format.
//
// Internal to the component runtime.

#include <QByteArrayView>
#include <QString>

#include "outcome.h"

namespace kob::com {

class Registry;

namespace detail {

inline constexpr QByteArrayView kFormerRegistryHeader = "KOB-DELV-REGISTRY 1";

Outcome readFormerRegistryText(QByteArrayView text, const QString& source, Registry& out);

// REGDB_E_READREGDB with the message for a damaged registry file: `where`
// ("at line 3") and `reason` say what is wrong.
Outcome damagedRegistry(const QString& source, const QString& where, const QString& reason);

}  // namespace detail
}  // namespace kob::com
