#pragma once
// Search results written out for other programs: hit lines as text, RFC 4180
// CSV or a JSON array. The `kob search` formats and the main window's
// "Save Results..." share these writers.
//
// - Lines: each hit line as the result list shows it ("[title]:\path"),
//   followed by a line feed (or a NUL, for `kob search -0`); optionally the
//   hit's POSIX path, as its exact bytes, where its medium is connected.
// - CSV: the header "volume,path,posix_path", then one record per hit; comma
//   separated, each record ended by CR LF, UTF-8 without a byte-order mark; a
//   field is quoted when it holds a comma, a double quote, CR or LF, and a
//   double quote inside is doubled. posix_path is empty when the medium is
//   not connected.
// - JSON: one array of objects {"volume", "path", "posix_path"}, posix_path
//   null when the medium is not connected.
// `path` is the catalogued path exactly as the volume holds it, drive letter
// and mapped characters included. A POSIX path whose bytes are not UTF-8 is
// written with U+FFFD in their place in CSV and JSON (text formats).

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace kob::catalog {

enum class ResultFormat { Lines, Csv, Json };

struct ExportedHit {
    QString volume;                       // the volume's display title
    QString line;                         // the hit line as the result list shows it
    QString path;                         // the catalogued path
    std::optional<QByteArray> posixPath;  // when the medium is connected
};

// One CSV field, quoted when it must be.
QByteArray csvField(QStringView text);

// Builds the output piece by piece: begin(), one hit() per hit, end().
class ResultWriter {
public:
    explicit ResultWriter(ResultFormat format, char lineEnd = '\n')
        : format_(format), lineEnd_(lineEnd) {}

    // Lines: a hit whose medium is connected is written as its POSIX path.
    void setPosixLines(bool posix) { posixLines_ = posix; }

    QByteArray begin() const;
    QByteArray hit(const ExportedHit& hit);
    QByteArray end() const;

private:
    ResultFormat format_;
    char lineEnd_;
    bool posixLines_ = false;
    bool first_ = true;
};

// The whole output for a list of hits.
template <typename Hits>
QByteArray exportResults(ResultFormat format, const Hits& hits) {
    ResultWriter writer(format);
    QByteArray out = writer.begin();
    for (const ExportedHit& hit : hits) {
        out.append(writer.hit(hit));
    }
    out.append(writer.end());
    return out;
}

}  // namespace kob::catalog
