#pragma once
// The catalogue the search benchmarks run on: made up, but shaped like real
// drives. Paths in Windows form, folders 3 to 10 deep, runs of files in the
// same folder, a third of the entries with names beyond ASCII (French,
// German, Spanish, Polish, Russian, Greek, Japanese). The same seed makes the
// same bytes on every machine.

#include <QByteArray>
#include <QString>
#include <vector>

namespace kob::bench {

struct CatalogueShape {
    int volumes = 20;
    int entriesPerVolume = 100'000;
    quint32 seed = 20240611;
};

struct GeneratedVolume {
    QString title;
    QByteArray content;  // UTF-8, every entry ended by CR LF
};

std::vector<GeneratedVolume> generateCatalogue(const CatalogueShape& shape = {});

// The benchmark's search texts and the share of entries each is made to hit.
// A file-name stem found in a few hundred entries:
inline constexpr auto kRareText = u"holiday_17";
// A folder word in about a tenth of the entries:
inline constexpr auto kCommonText = u"photos";
// An accented word in about a tenth of the entries:
inline constexpr auto kAccentedText = u"\u00E9t\u00E9";

// One volume of a million paths of varied depth (1 to 10 folders) and width:
// a third with names beyond ASCII, one in a hundred with a name of 100 to
// 250 characters, one in ten thousand with a name of 1,000 to 4,000. Half of
// the paths pass through a folder named after kVariedText.
GeneratedVolume generateVariedVolume(int entries = 1'000'000, quint32 seed = 20261213);
inline constexpr auto kVariedText = u"harbour";

// Writes the volumes as open volume files into folder/Volumes (made when
// missing), so the kob tool can search them with KOB_DELV_HOME=folder.
// Returns an error message, or nothing.
QString writeCatalogue(const QString& folder, const std::vector<GeneratedVolume>& volumes);

}  // namespace kob::bench
