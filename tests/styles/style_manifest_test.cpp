/*
 * Checks the text helpers behind the style manifest: the fixed 22-line template, the placeholder
 * substitution in manifestText, and the path and command-line builders with their separator rules.
 * Expected lines are compared byte for byte with kTemplateLines, so any change to blanks or line
 * endings in the template shows up here.
 */
#include "styles/style_manifest.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

namespace kob::styles {
namespace {

// The template as bytes, line by line, with the blanks each line carries.
const char* const kTemplateLines[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?> ",
    "<assembly ",
    "   xmlns=\"urn:schemas-microsoft-com:asm.v1\" ",
    "   manifestVersion=\"1.0\">",
    "<assemblyIdentity ",
    "    processorArchitecture=\"x86\" ",
    "    version=\"EXEVERSION\"",
    "    type=\"win32\"",
    "    name=\"COMPANYNAME.EXENAME\"/>",
    "    <description>EXEDESCRIPTION</description>",
    "    <dependency>",
    "    <dependentAssembly>",
    "    <assemblyIdentity",
    "         type=\"win32\"",
    "         name=\"Microsoft.Windows.Common-Controls\"",
    "         version=\"6.0.0.0\"",
    "         publicKeyToken=\"6595b64144ccf1df\"",
    "         language=\"*\"",
    "         processorArchitecture=\"x86\"/>",
    "    </dependentAssembly>",
    "    </dependency>",
    "</assembly>",
};

// 655 is the characters of the 22 lines plus two for each CR LF; toLatin1 is enough because every
// template line is plain ASCII.
TEST(ManifestTemplate, Is22LinesOf655CharactersEachEndedByCarriageReturnAndLineFeed) {
    const QString text = manifestTemplate().toString();
    EXPECT_EQ(text.size(), 655);
    QByteArray expected;
    for (const char* line : kTemplateLines) {
        expected += QByteArray(line) + "\r\n";
    }
    EXPECT_EQ(text.toLatin1(), expected);
    EXPECT_EQ(text.count(u"\r\n"_qs), 22);
    EXPECT_TRUE(text.endsWith(u"</assembly>\r\n"_qs));
}

// Splitting on CR LF leaves one empty piece after the final ending; taking it off checks that
// ending and leaves exactly the 22 lines.
QStringList linesOf(const QString& text) {
    QStringList lines = text.split(u"\r\n"_qs);
    EXPECT_EQ(lines.takeLast(), QString());  // the last line is ended too
    return lines;
}

// line7, line9 and line10 are the expected version, name and description lines, found at indexes
// 6, 8 and 9.
struct PlaceholderCase {
    const char* name;
    VersionInfo version;
    const char16_t* baseName;
    const char16_t* line7;
    const char16_t* line9;
    const char16_t* line10;
};

// Lets gtest print a failing row by its name instead of its raw bytes.
void PrintTo(const PlaceholderCase& row, std::ostream* out) {
    *out << row.name;
}

class ManifestPlaceholders : public ::testing::TestWithParam<PlaceholderCase> {};

// Each row fixes only the three placeholder lines; the loop then holds every other line to the
// template.
TEST_P(ManifestPlaceholders, AreReplacedInOrderWhereverTheyOccur) {
    const PlaceholderCase& c = GetParam();
    const QStringList lines = linesOf(manifestText(c.version, QStringView(c.baseName)));
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[6], QStringView(c.line7));
    EXPECT_EQ(lines[8], QStringView(c.line9));
    EXPECT_EQ(lines[9], QStringView(c.line10));
    // The other lines are the template's own.
    for (const int index : {0, 1, 2, 3, 4, 5, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}) {
        EXPECT_EQ(lines[index].toLatin1(), QByteArray(kTemplateLines[index])) << index;
    }
}

// The rows show the substitution: the version becomes major.minor.build.0, EXENAME becomes the
// base name plus .exe, and an empty company leaves the period in front. The description goes in
// after EXENAME is replaced but before COMPANYNAME is, so in the fourth row its COMPANYNAME turns
// into Acme while its EXENAME stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestPlaceholders,
    ::testing::Values(PlaceholderCase{"Plain",
                                      {2, 5, 17, u"Offline disk catalogue"_qs, u"KOB"_qs},
                                      u"KOB-DELV",
                                      u"    version=\"2.5.17.0\"",
                                      u"    name=\"KOB.KOB-DELV.exe\"/>",
                                      u"    <description>Offline disk catalogue</description>"},
                      PlaceholderCase{"NoLeadingZeros",
                                      {1, 0, 0, {}, u"Maker"_qs},
                                      u"KOB-DELV",
                                      u"    version=\"1.0.0.0\"",
                                      u"    name=\"Maker.KOB-DELV.exe\"/>",
                                      u"    <description></description>"},
                      PlaceholderCase{"EmptyCompanyStartsTheNameWithThePeriod",
                                      {3, 10, 200, u"d"_qs, {}},
                                      u"KOB-DELV",
                                      u"    version=\"3.10.200.0\"",
                                      u"    name=\".KOB-DELV.exe\"/>",
                                      u"    <description>d</description>"},
                      PlaceholderCase{"DescriptionNamingTheCompanyGetsItsName",
                                      {1, 2, 3, u"By COMPANYNAME for EXENAME"_qs, u"Acme"_qs},
                                      u"KOB-DELV",
                                      u"    version=\"1.2.3.0\"",
                                      u"    name=\"Acme.KOB-DELV.exe\"/>",
                                      u"    <description>By Acme for EXENAME</description>"},
                      PlaceholderCase{
                          "NonAsciiText",
                          {1, 0, 0, u"Katalog f\u00fcr Laufwerke"_qs, u"K\u00f6b"_qs},
                          u"K\u00d6B",
                          u"    version=\"1.0.0.0\"",
                          u"    name=\"K\u00f6b.K\u00d6B.exe\"/>",
                          u"    <description>Katalog f\u00fcr Laufwerke</description>"}),
    [](const ::testing::TestParamInfo<PlaceholderCase>& row) { return row.param.name; });

// Only spaces are trimmed from both ends; a backslash is appended unless the trimmed text already
// ends in one, so an empty folder becomes a lone backslash and a forward-slash path gets a
// backslash too.
TEST(AddPathSeparator, TrimsBlanksAndAddsOneBackslashWhereNoneEnds) {
    const struct {
        const char16_t* folder;
        const char16_t* expected;
    } cases[] = {
        {u"C:\\Tools", u"C:\\Tools\\"},
        {u"C:\\", u"C:\\"},
        {u"  C:\\Tools  ", u"C:\\Tools\\"},
        {u" C:\\ ", u"C:\\"},
        {u"/opt/kob delv", u"/opt/kob delv\\"},
        {u"\tC:\\Tools", u"\tC:\\Tools\\"},  // only blanks are trimmed
        {u"", u"\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddPathSeparator(QStringView(c.folder)), QStringView(c.expected))
            << QString::fromUtf16(c.folder).toStdString();
    }
}

TEST(ManifestPath, IsTheFolderWithOneSeparatorAndTheProgramName) {
    EXPECT_EQ(manifestPath(u"C:\\Tools", u"KOB-DELV"), u"C:\\Tools\\KOB-DELV.exe.manifest"_qs);
    EXPECT_EQ(manifestPath(u"D:\\", u"KOB-DELV"), u"D:\\KOB-DELV.exe.manifest"_qs);
    EXPECT_EQ(manifestPath(u"/opt/kob", u"KOB-DELV"), u"/opt/kob\\KOB-DELV.exe.manifest"_qs);
}

TEST(RestartCommandLine, PutsOneBackslashAfterTheFolderAndOneBlankBeforeTheArguments) {
    EXPECT_EQ(restartCommandLine(u"C:\\Tools", u"KOB-DELV", u""), u"C:\\Tools\\KOB-DELV.exe "_qs);
    EXPECT_EQ(restartCommandLine(u"D:\\", u"KOB-DELV", u""), u"D:\\\\KOB-DELV.exe "_qs);
    EXPECT_EQ(restartCommandLine(u"C:\\My Tools", u"KOB-DELV", u"a \"b c\"  d"),
              u"C:\\My Tools\\KOB-DELV.exe a \"b c\"  d"_qs);
}

// The .exe ending is matched regardless of case, but a name that is only .exe is kept whole, and
// other extensions stay.
TEST(ProgramBaseName, TakesOffOnlyAnEndingExe) {
    EXPECT_EQ(programBaseName(u"KOB-DELV"), u"KOB-DELV"_qs);
    EXPECT_EQ(programBaseName(u"KOB-DELV.exe"), u"KOB-DELV"_qs);
    EXPECT_EQ(programBaseName(u"KOB-DELV.EXE"), u"KOB-DELV"_qs);
    EXPECT_EQ(programBaseName(u"kob.delv"), u"kob.delv"_qs);
    EXPECT_EQ(programBaseName(u".exe"), u".exe"_qs);
}

}  // namespace
}  // namespace kob::styles
