/*
 * Checks compactPath, which fits a path into a pixel width under given font metrics by keeping as
 * much of its start as fits before "...\" and the last component.
 */
#include "platform/ui/path_compaction.h"

#include <gtest/gtest.h>

#include <QFont>

namespace kob::platform {
namespace {

class PathCompactionTest : public ::testing::Test {
protected:
    QFontMetrics metrics{QFont(QStringLiteral("DejaVu Sans"), 9)};
    int widthOf(const QString& text) const { return metrics.horizontalAdvance(text); }
};

TEST_F(PathCompactionTest, APathThatFitsIsKept) {
    const QString path = QStringLiteral("C:\\WINDOWS\\SYSTEM32");
    EXPECT_EQ(compactPath(path, widthOf(path), metrics), path);
    EXPECT_EQ(compactPath(QString(), 10, metrics), QString());
}

// Widths run from one pixel short of the whole path down to exactly "...\bin". Chopping the 7
// characters of "...\bin" leaves the kept start, which must be a prefix of the path, and one more
// character of it must overflow.
TEST_F(PathCompactionTest, KeepsTheStartAndTheLastComponent) {
    const QString path = QStringLiteral("C:\\Program Files\\Some Vendor\\Product\\bin");
    for (const int width : {widthOf(path) - 1, widthOf(path) / 2, widthOf(u"C:\\...\\bin"_qs),
                            widthOf(u"...\\bin"_qs)}) {
        SCOPED_TRACE(width);
        const std::optional<QString> shown = compactPath(path, width, metrics);
        ASSERT_TRUE(shown);
        EXPECT_LE(widthOf(*shown), width);
        EXPECT_TRUE(shown->endsWith(u"...\\bin")) << shown->toStdString();
        EXPECT_TRUE(path.startsWith(shown->chopped(7))) << shown->toStdString();
        // Nothing more of the start would have fitted.
        const QString longer = path.left(shown->size() - 7 + 1) + u"...\\bin";
        EXPECT_GT(widthOf(longer), width) << longer.toStdString();
    }
}

// When not even "...\" and the last component fit, the result is the start of the last component
// followed by "...", with nothing of the drive. A name with no separator is cut the same way.
TEST_F(PathCompactionTest, CutsTheLastComponentWhenEvenItIsTooWide) {
    const QString path = QStringLiteral("D:\\a-very-long-folder-name-indeed");
    const int width = widthOf(u"a-very-long..."_qs);
    const std::optional<QString> shown = compactPath(path, width, metrics);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, u"a-very-long...");
    EXPECT_EQ(compactPath(u"no-separator-at-all"_qs, widthOf(u"no-sep..."_qs), metrics),
              u"no-sep...");
}

TEST_F(PathCompactionTest, FailsWhenNotEvenTheEllipsisFits) {
    EXPECT_FALSE(compactPath(u"C:\\WINDOWS"_qs, widthOf(u"..."_qs) - 1, metrics));
    EXPECT_FALSE(compactPath(u"C:\\WINDOWS"_qs, 0, metrics));
}

}  // namespace
}  // namespace kob::platform
