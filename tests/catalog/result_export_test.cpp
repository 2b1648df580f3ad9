// Results written out as lines, CSV and JSON, with names that test the quoting.
#include "catalog/result_export.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

namespace kob::catalog {
namespace {

// Awkward names: a comma, a quote, a line break restored on the medium (the
// catalogue holds it mapped), non-ASCII text, and a byte that is not UTF-8.
std::vector<ExportedHit> awkwardHits() {
    // The first hit tests CSV quoting with a comma and quotes. The second holds a mapped line
    // break that its POSIX form has as a real newline. The third has no POSIX path at all. The
    // fourth ends in a byte that is not valid UTF-8.
    return {
        {u"Backup, 3"_qs, u"[Backup, 3]:\\a \"b\".txt"_qs, u"D:\\a \"b\".txt"_qs,
         QByteArray("/media/x/a \"b\".txt")},
        {u"\u00C9t\u00E9"_qs, u"[\u00C9t\u00E9]:\\line\uF00Abreak"_qs, u"E:\\line\uF00Abreak"_qs,
         QByteArray("/m/line\nbreak")},
        {u"Plain"_qs, u"[Plain]:\\caf\uF0E9"_qs, u"C:\\caf\uF0E9"_qs, std::nullopt},
        {u"Raw"_qs, u"[Raw]:\\r\uF0FF"_qs, u"C:\\r\uF0FF"_qs, QByteArray("/r/r\xFF")},
    };
}

TEST(ResultExport, LinesAreTheHitLinesEachEndedByTheLineEnd) {
    const auto hits = awkwardHits();
    EXPECT_EQ(exportResults(ResultFormat::Lines, hits),
              (u"[Backup, 3]:\\a \"b\".txt\n[\u00C9t\u00E9]:\\line\uF00Abreak\n"
               u"[Plain]:\\caf\uF0E9\n[Raw]:\\r\uF0FF\n"_qs)
                  .toUtf8());
    // With a NUL line end, each hit is followed by one zero byte. The explicit length 23 is the 22
    // bytes of the hit line plus that NUL, which a plain C-string constructor would cut off.
    ResultWriter nul(ResultFormat::Lines, '\0');
    EXPECT_EQ(nul.hit(hits[0]), QByteArray("[Backup, 3]:\\a \"b\".txt\0", 23));
    // --posix: the exact bytes where the medium is connected, the hit line elsewhere.
    ResultWriter posix(ResultFormat::Lines);
    // In POSIX mode the stored bytes pass through untouched, so the newline stays inside the name
    // and the 0xFF byte survives. A hit with no POSIX path falls back to its hit line.
    posix.setPosixLines(true);
    EXPECT_EQ(posix.hit(hits[1]), QByteArray("/m/line\nbreak\n"));
    EXPECT_EQ(posix.hit(hits[2]), (u"[Plain]:\\caf\uF0E9\n"_qs).toUtf8());
    EXPECT_EQ(posix.hit(hits[3]), QByteArray("/r/r\xFF\n"));
}

// Each record ends in CRLF and the missing POSIX path becomes an empty last field. The invalid
// byte turns into U+FFFD because CSV output is UTF-8 text.
TEST(ResultExport, CsvFollowsRfc4180) {
    const QByteArray csv = exportResults(ResultFormat::Csv, awkwardHits());
    const QByteArray expected =
        "volume,path,posix_path\r\n"
        "\"Backup, 3\",\"D:\\a \"\"b\"\".txt\",\"/media/x/a \"\"b\"\".txt\"\r\n" +
        (u"\u00C9t\u00E9,E:\\line\uF00Abreak,\"/m/line\nbreak\"\r\n"_qs).toUtf8() +
        (u"Plain,C:\\caf\uF0E9,\r\n"_qs).toUtf8() + (u"Raw,C:\\r\uF0FF,/r/r\uFFFD\r\n"_qs).toUtf8();
    EXPECT_EQ(csv, expected);
    // No UTF-8 byte order mark is written before the header.
    EXPECT_FALSE(csv.startsWith("\xEF\xBB\xBF"));
}

// Only commas, double quotes, CR and LF force quoting, and quotes inside a quoted field are
// doubled. Surrounding spaces and the empty string are written bare.
TEST(ResultExport, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
    const struct {
        const char16_t* text;
        const char* field;
    } cases[] = {
        {u"plain", "plain"},       {u"", ""},
        {u"a,b", "\"a,b\""},       {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"cr\rlf", "\"cr\rlf\""}, {u"lf\n", "\"lf\n\""},
        {u" spaced ", " spaced "}, {u"\u00E9", "\xC3\xA9"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(csvField(item.text), QByteArray(item.field));
    }
}

TEST(ResultExport, JsonIsOneArrayOfObjectsWithNullWhereNotConnected) {
    const auto hits = awkwardHits();
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(exportResults(ResultFormat::Json, hits), &error);
    // The ASSERTs stop the test before the array is indexed if parsing fails or the shape is
    // wrong.
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    ASSERT_TRUE(document.isArray());
    const QJsonArray array = document.array();
    ASSERT_EQ(array.size(), 4);
    EXPECT_EQ(array[0].toObject().value(u"volume").toString(), u"Backup, 3"_qs);
    EXPECT_EQ(array[0].toObject().value(u"path").toString(), u"D:\\a \"b\".txt"_qs);
    EXPECT_EQ(array[1].toObject().value(u"path").toString(), u"E:\\line\uF00Abreak"_qs);
    EXPECT_EQ(array[1].toObject().value(u"posix_path").toString(), u"/m/line\nbreak"_qs);
    // A hit without a POSIX path gives JSON null, not an empty string.
    EXPECT_TRUE(array[2].toObject().value(u"posix_path").isNull());
    EXPECT_EQ(array[3].toObject().value(u"posix_path").toString(), u"/r/r\uFFFD"_qs);

    // No hits still gives a parseable empty array rather than empty output.
    const std::vector<ExportedHit> none;
    const QByteArray empty = exportResults(ResultFormat::Json, none);
    EXPECT_TRUE(QJsonDocument::fromJson(empty).isArray());
    EXPECT_TRUE(QJsonDocument::fromJson(empty).array().isEmpty());
}

}  // namespace
}  // namespace kob::catalog
