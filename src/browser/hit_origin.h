#pragma once
// What a hit leaves out of its catalogue line: the line's first character,
// the drive letter of every line the program writes. With it, a hit line
// gives back the catalogued path ("D:\DOCS\MANUAL.TXT") that the result
// list's actions and the export formats need.

#include <QByteArrayView>
#include <QString>

#include "browser/search_engine.h"

namespace kob::browser {

// The hit's text (its line less the first character), decoded by the
// volume's encoding.
QString hitLineText(QByteArrayView volume, HitSpan hit, VolumeEncoding encoding);

// The first character of the hit's line, decoded by the volume's encoding.
QString hitLineFirstCharacter(QByteArrayView volume, HitSpan hit, VolumeEncoding encoding);
// The same as one UTF-16 unit: U+FFFD where the character takes two units or
// there is none. Without an allocation when it is ASCII, as most are: it is
// asked for every hit of a search.
QChar hitLineFirstUnit(QByteArrayView volume, HitSpan hit, VolumeEncoding encoding);

}  // namespace kob::browser
