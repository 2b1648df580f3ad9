#pragma once
// What the result list's context menu does, without widgets: which volume
// and catalogued path each hit line came from, the text that Copy and Copy
// Path put on the clipboard, what Open and Open Containing Folder open (or
// the message that says why they cannot), and the hits that Save Results
// writes. The main window only shows the menu, the messages and the dialog.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

#include "catalog/connected_medium.h"
#include "catalog/result_export.h"

namespace kob::browser {

// Where one hit line came from.
struct ResultOrigin {
    QString volumeFile;      // the volume file of the catalogue folder
    QString title;           // its display title
    QString cataloguedPath;  // the volume's line, drive letter included
};

// The origins of the result list's lines, volume by volume, as the search
// adds them.
class ResultOrigins {
public:
    void clear();
    // The next lines come from this volume; firstCharacters holds, for each of
    // them, the catalogue line's first character (the drive letter) that the
    // hit line does not show.
    void append(const QString& volumeFile, const QString& title, QStringView firstCharacters);
    int count() const { return static_cast<int>(firstCharacters_.size()); }
    // The origin of a row whose hit line is given; nothing for a row the
    // search did not add.
    std::optional<ResultOrigin> origin(int row, QStringView hitLine) const;

private:
    struct Run {
        int firstRow;
        QString volumeFile;
        QString title;
    };
    std::vector<Run> runs_;
    QString firstCharacters_;
};

// The exact messages of Open and Open Containing Folder.
QString notConnectedMessage(QStringView label, QStringView title);
QString unknownMediumMessage(QStringView title);

using HitLine = std::function<QString(int row)>;

// Copy: the hit lines of the rows as shown, one per line.
QString copiedLines(const std::vector<int>& rows, const HitLine& line);

// Copy Path: each row's POSIX path where its medium is connected (as text),
// else its catalogued path, one per line.
QString copiedPaths(const std::vector<int>& rows, const HitLine& line, const ResultOrigins& origins,
                    catalog::MediumLocator& locator);

// What Open (or Open Containing Folder) of a row does: open a POSIX path, or
// tell the user why not.
struct OpenTarget {
    std::optional<QByteArray> posixPath;
    QString refusal;  // set when there is nothing to open
};
OpenTarget openTarget(const ResultOrigin& origin, catalog::MediumLocator& locator,
                      bool containingFolder);

// The hits Save Results writes, for every row of the list.
std::vector<catalog::ExportedHit> exportedHits(int count, const HitLine& line,
                                               const ResultOrigins& origins,
                                               catalog::MediumLocator& locator);

// The format a chosen file name asks for: CSV for ".csv" (any case) or when
// the CSV filter was chosen, text otherwise.
catalog::ResultFormat saveFormatFor(QStringView fileName, bool csvFilterChosen);

}  // namespace kob::browser
