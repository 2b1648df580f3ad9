#include "tools/status_line.h"

#include <gtest/gtest.h>

namespace kob::tools {
namespace {

TEST(StatusLine, TextIsCutToTheTerminalsColumns) {
    struct Case {
        QString text;
        int columns;
        QString fitted;
        int width;  // of the fitted text on a terminal
    };
    const Case cases[] = {
        {u"abc"_qs, 10, u"abc"_qs, 3},
        {u"abcdefghij"_qs, 10, u"abcdefghij"_qs, 10},
        // The start and the end kept: the end of a path says most.
        {u"abcdefghijk"_qs, 10, u"ab...ghijk"_qs, 10},
        {u"/media/backup/Photos/2023/summer"_qs, 20, u"/medi.../2023/summer"_qs, 20},
        // Wide characters take two columns and are never halved.
        {u"\u65E5\u672C\u8A9E\u306E\u30D5\u30A9\u30EB\u30C0\u540D"_qs, 10,
         u"\u65E5...\u30C0\u540D"_qs, 9},
        // A combining accent takes none; a character beyond the basic plane
        // is never split from its other half.
        {u"cafe\u0301"_qs, 4, u"cafe\u0301"_qs, 4},
        {u"x\U0001F600\U0001F600\U0001F600y"_qs, 6, u"x...y"_qs, 5},
        {u"abcdef"_qs, 2, u"ab"_qs, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString fitted = fitToColumns(c.text, c.columns);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_EQ(terminalColumns(fitted), c.width);
        EXPECT_LE(terminalColumns(fitted), c.columns);
    }
}

}  // namespace
}  // namespace kob::tools
