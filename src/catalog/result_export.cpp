/*
 * Turns search hits into bytes in one of three formats, in three steps: begin() gives the opening
 * (a CSV header, or "[" for JSON), hit() gives one record per hit, and end() closes the output.
 * The flag first_ is shared by hit() and end(): it picks the separator before each JSON object and
 * tells end() whether any object was written. The calls must come in that order, since each hit()
 * clears the flag.
 */
#include "result_export.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kob::catalog {

QByteArray csvField(QStringView text) {
    QByteArray bytes = text.toUtf8();
    // The test runs on the UTF-8 bytes, which is sound because these four ASCII codes never occur
    // inside a multibyte sequence; for example, say "hi" becomes "say ""hi""" with outer quotes.
    const bool quoted =
        bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n');
    if (!quoted) {
        return bytes;
    }
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

QByteArray ResultWriter::begin() const {
    switch (format_) {
        case ResultFormat::Csv:
            return QByteArrayLiteral("volume,path,posix_path\r\n");
        case ResultFormat::Json:
            return QByteArrayLiteral("[");
        case ResultFormat::Lines:
            break;
    }
    return {};
}

QByteArray ResultWriter::hit(const ExportedHit& hit) {
    QByteArray out;
    switch (format_) {
        case ResultFormat::Lines:
            // A POSIX path goes out as its exact bytes, for the next program to open.
            out = posixLines_ && hit.posixPath ? *hit.posixPath : hit.line.toUtf8();
            out.append(lineEnd_);
            break;
        case ResultFormat::Csv:
            out = csvField(hit.volume) + ',' + csvField(hit.path) + ',' +
                  (hit.posixPath ? csvField(QString::fromUtf8(*hit.posixPath)) : QByteArray()) +
                  "\r\n";
            break;
        case ResultFormat::Json: {
            QJsonObject object;
            object.insert(u"volume", hit.volume);
            object.insert(u"path", hit.path);
            object.insert(u"posix_path", hit.posixPath
                                             ? QJsonValue(QString::fromUtf8(*hit.posixPath))
                                             : QJsonValue(QJsonValue::Null));
            // The separator goes before each object, not after it, so no trailing comma is left;
            // two hits give "[\n{...},\n{...}".
            out = first_ ? QByteArrayLiteral("\n") : QByteArrayLiteral(",\n");
            out.append(QJsonDocument(object).toJson(QJsonDocument::Compact));
            break;
        }
    }
    first_ = false;
    return out;
}

QByteArray ResultWriter::end() const {
    if (format_ != ResultFormat::Json) {
        return {};
    }
    // With no hits the output is "[]\n"; otherwise the last object is closed by "\n]\n".
    return first_ ? QByteArrayLiteral("]\n") : QByteArrayLiteral("\n]\n");
}

}  // namespace kob::catalog
