#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QRandomGenerator>
#include <algorithm>
#include <limits>

#include "browser/result_lines.h"
#include "browser/result_list_model.h"
#include "browser/text_width.h"

namespace kob::browser {
namespace {

constexpr double kTwipsPerPixel = 15;

TEST(ResultLines, KeepLinesAsUtf8WhateverTheirEncoding) {
    ResultLines lines;
    lines.append("[A]", ":\\caf\xC3\xA9");
    lines.appendWindows1252("[B]", ":\\caf\xE9 \x80 \x81");  // é, the euro sign, undefined 0x81
    lines.append(u"[C]:\\\u0434\U0001F600"_qs);
    ResultLines more;
    more.append("", "");
    more.append("x", "y");
    lines.append(more);
    ASSERT_EQ(lines.count(), 5);
    EXPECT_EQ(lines.line(0), u"[A]:\\caf\u00E9");
    EXPECT_EQ(lines.line(1), u"[B]:\\caf\u00E9 \u20AC \u0081");
    EXPECT_EQ(lines.line(2), u"[C]:\\\u0434\U0001F600");
    EXPECT_EQ(lines.line(3), u"");
    EXPECT_EQ(lines.utf8(4), "xy");
}

TEST(ResultLines, KeepTheirRoomWhenClearedAndGiveBackWhatTheyDoNotUse) {
    const QByteArray path(100, 'p');
    ResultLines lines;
    for (int i = 0; i < 10'000; ++i) {
        lines.append("[A]", path);
    }
    const qsizetype room = lines.byteCapacity();
    ASSERT_GE(room, lines.byteCount());
    lines.clear();
    lines.append("[A]", path);
    EXPECT_EQ(lines.byteCapacity(), room);  // a search after a search grows into it
    lines.releaseSpare();
    EXPECT_LT(lines.byteCapacity(), 4 * 103);
    EXPECT_EQ(lines.utf8(0), QByteArray("[A]" + path));
    // Room the lines use for the most part is kept.
    for (int i = 0; i < 100; ++i) {
        lines.append("[A]", path);
    }
    const qsizetype used = lines.byteCapacity();
    lines.releaseSpare();
    EXPECT_EQ(lines.byteCapacity(), used);
}

// Lines of widths from a few characters to thousands, in any order: the
// widest width is what measuring every line exactly gives.
TEST(ResultListModel, WidestWidthIsTheWidestExactWidth) {
    const QFont font = QApplication::font();
    const TextWidth width(font);
    QRandomGenerator random(1313);
    const QList<QByteArray> words = {"Photos", "caf\xC3\xA9", "\xD0\x94\xD0\xBE\xD0\xBC",
                                     "WWW",    "iii",         "\xE5\x86\x99\xE7\x9C\x9F",
                                     "a&b",    " ",           "\xF0\x9F\x98\x80"};
    for (int round = 0; round < 6; ++round) {
        ResultListModel model(font, kTwipsPerPixel);
        double widest = 0;
        for (int batch = 0; batch < 30; ++batch) {
            ResultLines lines;
            for (int i = 0; i < 40; ++i) {
                QByteArray line = "[Vol]:\\";
                const int count = random.bounded(round % 2 == 0 ? 30 : 3 + batch * 4);
                for (int w = 0; w < count; ++w) {
                    line += words[random.bounded(int(words.size()))];
                }
                lines.append("", line);
                widest = std::max(widest, width.exact(QString::fromUtf8(line)));
            }
            model.append(lines);
            if (batch % 7 == 3) {  // asked for in the middle, as a resize does
                EXPECT_FLOAT_EQ(model.widestWidth(), float(widest * kTwipsPerPixel));
            }
        }
        EXPECT_EQ(model.count(), 30 * 40);
        EXPECT_FLOAT_EQ(model.widestWidth(), float(widest * kTwipsPerPixel));
        model.clear();
        EXPECT_EQ(model.widestWidth(), 0.0F);
    }
}

TEST(ResultListModel, AnAbsurdlyLongLineIsAsWideAsTheCountAllows) {
    ResultListModel model(QApplication::font(), kTwipsPerPixel);
    ResultLines lines;
    lines.append("[Long]", QByteArray(40'000'000, 'W'));  // billions of twips
    lines.append("[Short]", ":\\a");
    model.append(lines);
    EXPECT_EQ(model.widestWidth(), float(std::numeric_limits<qint32>::max()));
}

// The cheap bound is never below the estimate, whatever mix of ASCII and
// other characters a line holds, and counts other characters by their own
// advance: a line of them alone is bounded by its estimate exactly.
TEST(TextWidth, TheBoundIsNeverBelowTheEstimate) {
    const TextWidth width(QApplication::font());
    for (const QByteArray& line :
         {QByteArray(), QByteArray("i"), QByteArray("iiiiiiiiiiiiiiiiiii"),
          QByteArray("[Vol]:\\Photos\\caf\xC3\xA9\\2024"), QByteArray("\xC3\xA9"),
          QByteArray("abcdefg\xE5\x86\x99\xE7\x9C\x9Fhijklmnop"), QByteArray("\xF0\x9F\x98\x80x"),
          QByteArray(QByteArray(1000, 'W') + "\xD0\x94")}) {
        EXPECT_GE(width.estimateBound(line), width.estimateUtf8(line)) << line.toStdString();
    }
    const QByteArray others = "\xC3\xA9\xE5\x86\x99\xD0\x94\xF0\x9F\x98\x80";
    EXPECT_DOUBLE_EQ(width.estimateBound(others), width.estimateUtf8(others));
}

TEST(TextWidth, LongTextIsMeasuredInPiecesAsAWhole) {
    const TextWidth width(QApplication::font());
    QByteArray text;
    while (text.size() < 3 * TextWidth::kPieceBytes) {
        text += "Photos \xC3\xA9t\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F ";  // cuts may fall inside a
                                                                       // character
    }
    const double whole = width.exact(QString::fromUtf8(text));
    EXPECT_NEAR(width.exactUtf8(text), whole, whole * 1e-3);
}

// The part of a long line that is drawn covers the visible stretch, begins
// where the characters before it end, and holds whole characters.
TEST(TextWidth, VisiblePartCoversTheVisibleStretch) {
    const TextWidth width(QApplication::font());
    QByteArray line;
    for (int i = 0; i < 20'000; ++i) {
        line += i % 3 == 0 ? "\xC3\xA9" : i % 3 == 1 ? "W" : "\xE5\x86\x99";
    }
    const double total = width.estimateUtf8(line);
    for (const double left : {0.0, 100.0, total / 2, total - 50, total + 10}) {
        const double right = left + 600;
        const TextWidth::Part part = width.visiblePart(line, left, right);
        SCOPED_TRACE(left);
        ASSERT_LE(part.start, part.end);
        EXPECT_LE(part.x, std::max(0.0, left));
        EXPECT_DOUBLE_EQ(part.x, width.estimateUtf8(line.first(part.start)));
        EXPECT_GE(part.x + width.estimateUtf8(line.sliced(part.start, part.end - part.start)),
                  std::min(right, total));
        EXPECT_TRUE(QString::fromUtf8(line.sliced(part.start, part.end - part.start)).toUtf8() ==
                    line.sliced(part.start, part.end - part.start));
        EXPECT_LT(part.end - part.start, 2000);  // bounded by the stretch, not the line
    }
}

}  // namespace
}  // namespace kob::browser
