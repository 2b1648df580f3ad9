#pragma once
// Where in a JSON text a parse error lies, for messages: "at line 3, column 7".
//
// Internal to the component runtime.

#include <QByteArrayView>
#include <QString>

namespace kob::com::detail {

// `offset` is QJsonParseError::offset, a byte offset into the UTF-8 text.
inline QString jsonPlace(QByteArrayView text, qsizetype offset) {
    const QByteArrayView before = text.first(qBound(qsizetype{0}, offset, text.size()));
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return u"at line " + QString::number(before.count('\n') + 1) + u", column " +
           QString::number(QString::fromUtf8(before.sliced(lineStart)).size() + 1);
}

}  // namespace kob::com::detail
