/*
 * Maps result rows back to the volume and catalogued path they came from, and builds what the
 * context menu's commands produce. ResultOrigins keeps runs of rows per volume plus one hidden
 * first character per row, as the search appends them. origin() rebuilds a row's catalogued path
 * from these and the row's shown line. Copy Path, Open and the export all go through origin() and
 * a MediumLocator for POSIX paths. Copy Path and the export fall back to the shown line when a row
 * has no origin.
 */
#include "result_actions.h"

#include <algorithm>

namespace kob::browser {

namespace catalog = kob::catalog;

void ResultOrigins::clear() {
    runs_.clear();
    firstCharacters_.clear();
}

void ResultOrigins::append(const QString& volumeFile, const QString& title,
                           QStringView firstCharacters) {
    // An empty append opens no run, so every run holds at least one row and the runs' firstRow
    // values rise strictly.
    if (firstCharacters.isEmpty()) {
        return;
    }
    // Consecutive appends from the same volume and title extend one run.
    if (runs_.empty() || runs_.back().volumeFile != volumeFile || runs_.back().title != title) {
        runs_.push_back({count(), volumeFile, title});
    }
    firstCharacters_.append(firstCharacters);
}

std::optional<ResultOrigin> ResultOrigins::origin(int row, QStringView hitLine) const {
    if (row < 0 || row >= count()) {
        return std::nullopt;
    }
    // The run before the first one starting after row holds it. With runs at 0 and 5, row 7 gives
    // the end, and the run at 5 is taken.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), row,
                                        [](int r, const Run& run) { return r < run.firstRow; });
    const Run& run = *std::prev(after);
    // The hit line is "[title]" followed by the catalogue line less its first character.
    const qsizetype prefix = run.title.size() + 2;
    if (hitLine.size() < prefix) {
        return std::nullopt;
    }
    return ResultOrigin{run.volumeFile, run.title,
                        firstCharacters_[row] + hitLine.mid(prefix).toString()};
}

QString notConnectedMessage(QStringView label, QStringView title) {
    return u"Connect the disk labelled " + label + u" (volume " + title + u") and try again.";
}

QString unknownMediumMessage(QStringView title) {
    return u"The disk of volume " + title + u" is not known: index it again to open its files.";
}

QString copiedLines(const std::vector<int>& rows, const HitLine& line) {
    QStringList lines;
    for (const int row : rows) {
        lines << line(row);
    }
    return lines.join(u'\n');
}

QString copiedPaths(const std::vector<int>& rows, const HitLine& line, const ResultOrigins& origins,
                    catalog::MediumLocator& locator) {
    QStringList paths;
    for (const int row : rows) {
        const QString hitLine = line(row);
        const std::optional<ResultOrigin> origin = origins.origin(row, hitLine);
        // A row without an origin copies its shown line.
        if (!origin) {
            paths << hitLine;
            continue;
        }
        const auto posix = locator.posixPath(origin->volumeFile, origin->cataloguedPath);
        paths << (posix ? QString::fromUtf8(*posix) : origin->cataloguedPath);
    }
    return paths.join(u'\n');
}

OpenTarget openTarget(const ResultOrigin& origin, catalog::MediumLocator& locator,
                      bool containingFolder) {
    // An unknown volume is refused first. Connection is checked before the path, so a disconnected
    // drive gets the connect message even where no path exists.
    const std::optional<catalog::VolumeDetails>& details = locator.details(origin.volumeFile);
    if (!details) {
        return {std::nullopt, unknownMediumMessage(origin.title)};
    }
    std::optional<QByteArray> posix = locator.posixPath(origin.volumeFile, origin.cataloguedPath);
    if (!locator.connectedDrive(origin.volumeFile)) {
        return {std::nullopt, notConnectedMessage(details->label, origin.title)};
    }
    if (!posix) {
        // A line that names no path on a drive (a volume made by hand).
        return {std::nullopt, unknownMediumMessage(origin.title)};
    }
    if (containingFolder) {
        // The path is cut at its last slash: "/Volumes/D/a.txt" gives "/Volumes/D", while "/a.txt"
        // or a path without a slash gives "/".
        const qsizetype slash = posix->lastIndexOf('/');
        *posix = slash > 0 ? posix->left(slash) : QByteArray("/");
    }
    return {std::move(posix), {}};
}

std::vector<catalog::ExportedHit> exportedHits(int count, const HitLine& line,
                                               const ResultOrigins& origins,
                                               catalog::MediumLocator& locator) {
    std::vector<catalog::ExportedHit> hits;
    // A negative count reserves nothing and exports no rows.
    hits.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int row = 0; row < count; ++row) {
        catalog::ExportedHit hit;
        hit.line = line(row);
        // A row without an origin is still exported, with only its line set.
        if (const auto origin = origins.origin(row, hit.line)) {
            hit.volume = origin->title;
            hit.path = origin->cataloguedPath;
            hit.posixPath = locator.posixPath(origin->volumeFile, origin->cataloguedPath);
        }
        hits.push_back(std::move(hit));
    }
    return hits;
}

catalog::ResultFormat saveFormatFor(QStringView fileName, bool csvFilterChosen) {
    // The CSV filter wins; otherwise "hits.CSV" gives CSV and "hits.txt" gives lines.
    return csvFilterChosen || fileName.endsWith(u".csv", Qt::CaseInsensitive)
               ? catalog::ResultFormat::Csv
               : catalog::ResultFormat::Lines;
}

}  // namespace kob::browser
