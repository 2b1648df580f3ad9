/*
 * Checks the search engine that scans a catalogue volume's bytes and reports the lines holding a
 * text under case folding. engineHits drives a VolumeScan in batches with one SearchText and
 * collects hitText for each HitSpan, checking done and remainingBytes once a batch comes back
 * short. Its results are held to fixed cases and to a reference search, on hand-written volumes
 * and on random ones that VolumeMaker builds in UTF-8 or Windows-1252 with mixed line ends.
 * Lower-level tests hold the case folding table to Qt's string folding, each UTF-8 check the
 * processor can run to a strict check, and the SSE2, AVX2 and AVX-512 byte scans to plain loops.
 */
#include "browser/search_engine.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "browser/byte_search.h"
#include "browser/case_folding_table.h"
#include "platform/codepage.h"
#include "platform/processor.h"
#include "support/reference_search.h"

namespace kob::browser {
namespace {

using testing::decodeLine;
using testing::isStrictUtf8;
using testing::lessFirstCharacter;
using testing::Reference;
using testing::referenceHits;
using testing::referenceHolds;
using testing::referenceLines;

// --- The engine, run to the end in batches. ---

QStringList engineHits(QByteArrayView volume, QStringView text, int batch = 1000) {
    // The scan keeps its place between calls to next, so the same object and SearchText are reused
    // for every batch.
    VolumeScan scan(volume);
    const SearchText search(text);
    QStringList hits;
    for (;;) {
        std::vector<HitSpan> spans;
        // next appends at most batch spans and returns how many it added; a short count is taken
        // as the end. With batch 1000 and three hits, got is 3 and the loop ends; if the hits
        // exactly fill a batch, one more call returns 0.
        const int got = scan.next(search, batch, spans);
        // spans is fresh on each pass, so the count returned must equal its size.
        EXPECT_EQ(got, std::ssize(spans));
        for (const HitSpan span : spans) {
            hits << scan.hitText(span);
        }
        if (got < batch) {
            EXPECT_TRUE(scan.done());
            EXPECT_EQ(scan.remainingBytes(), 0);
            return hits;
        }
        // A batch that came back full must leave the scan not yet done, even when no hits remain.
        EXPECT_FALSE(scan.done());
    }
}

QByteArray utf8(const char16_t* text) {
    return QStringView(text).toUtf8();  // keeps a byte-order mark
}

// Each expected hit is the line without its first character, yet matching sees the whole line: "c"
// and "C:\" find the drive letter. Both the engine and the reference must give each list.
TEST(SearchEngine, SpecificCases) {
    struct Case {
        QByteArray volume;
        const char16_t* text;
        QStringList hits;
    };
    const QByteArray photos = "C:\\Photos\\beach.jpg\r\nC:\\Docs\\plan.txt\r\n";
    const Case cases[] = {
        {photos, u"BEACH", {u":\\Photos\\beach.jpg"_qs}},
        {photos, u"c", {u":\\Photos\\beach.jpg"_qs, u":\\Docs\\plan.txt"_qs}},  // drive letter
        {photos, u"C:\\", {u":\\Photos\\beach.jpg"_qs, u":\\Docs\\plan.txt"_qs}},
        {photos, u"", {u":\\Photos\\beach.jpg"_qs, u":\\Docs\\plan.txt"_qs}},
        {photos, u"photos\\beach.jpg\r", {}},  // line breaks never match
        {photos, u"\n", {}},
        {photos, u"absent", {}},
        {utf8(u"D:\\\u00C9t\u00E9 2019\\x\r\n"),
         u"\u00C9T\u00C9",
         {u":\\\u00C9t\u00E9 2019\\x"_qs}},
        {utf8(u"D:\\\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B\r\n"),
         u"\u0414\u041E\u041A\u0423\u041C\u0415\u041D\u0422\u042B",
         {u":\\\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B"_qs}},
        // The Kelvin sign folds to k, the long s to s, both sigmas to sigma.
        {utf8(u"D:\\\u212Aelvin\r\nD:\\kelvin\r\nD:\\other\r\n"),
         u"KELVIN",
         {u":\\\u212Aelvin"_qs, u":\\kelvin"_qs}},
        {utf8(u"D:\\\u212Aelvin\r\nD:\\kelvin\r\n"),
         u"\u212A",
         {u":\\\u212Aelvin"_qs, u":\\kelvin"_qs}},
        {utf8(u"D:\\cla\u017Fs\r\nD:\\class\r\n"), u"SS", {u":\\cla\u017Fs"_qs, u":\\class"_qs}},
        {utf8(u"D:\\\u03BF\u03C2\r\nD:\\\u03BF\u03C3\r\nD:\\\u039F\u03A3\r\n"),
         u"\u03BF\u03C2",
         {u":\\\u03BF\u03C2"_qs, u":\\\u03BF\u03C3"_qs, u":\\\u039F\u03A3"_qs}},
        // Simple folding: dotless i stays itself, dotted capital I has none.
        {utf8(u"D:\\\u0131\r\nD:\\i\r\nD:\\I\r\nD:\\\u0130\r\n"), u"\u0131", {u":\\\u0131"_qs}},
        {utf8(u"D:\\\u0131\r\nD:\\i\r\nD:\\I\r\nD:\\\u0130\r\n"), u"i", {u":\\i"_qs, u":\\I"_qs}},
        {utf8(u"D:\\\u0131\r\nD:\\i\r\nD:\\I\r\nD:\\\u0130\r\n"), u"\u0130", {u":\\\u0130"_qs}},
        {utf8(u"D:\\Stra\u00DFe\r\nD:\\STRASSE\r\nD:\\\u1E9E\r\n"),
         u"\u00DF",
         {u":\\Stra\u00DFe"_qs, u":\\\u1E9E"_qs}},
        {utf8(u"D:\\\U00010400x\r\n"), u"\U00010428X", {u":\\\U00010400x"_qs}},
        // Half a character: the text is compared as UTF-16, as the list shows it.
        {utf8(u"D:\\\U0001F600\r\nD:\\a\r\n"), u"\xD83D", {u":\\\U0001F600"_qs}},
        // Line ends: a carriage return ends the line; what follows it up to
        // the next line feed belongs to no line.
        {"C:\\one\rC:\\two\r\nC:\\three\nC:\\four",
         u"C:",
         {u":\\one"_qs, u":\\three"_qs, u":\\four"_qs}},
        {"C:\\one\rtwo\r\n\r\n\n\nx\r\n", u"", {u":\\one"_qs, u""_qs}},
        {"C:\\one\rtwo\r\n", u"two", {}},
        {"\r\n\r\n", u"", {}},
        {"", u"", {}},
        {"", u"x", {}},
        // Windows-1252: one byte, one character.
        {"C:\\caf\xE9\r\nC:\\CAF\xC9\r\n", u"caf\u00C9", {u":\\caf\u00E9"_qs, u":\\CAF\u00C9"_qs}},
        {"C:\\\x8A\x9A\xFF\x9F\r\n",
         u"\u0161\u0160\u0178\u00FF",
         {u":\\\u0160\u0161\u00FF\u0178"_qs}},
        {"C:\\\xB5m\xE9\r\n", u"\u039CM", {u":\\\u00B5m\u00E9"_qs}},  // micro sign folds to mu
        {"\xE9t\xE9\r\n", u"\u00C9", {u"t\u00E9"_qs}},
        {"C:\\caf\xE9\r\n", u"\u0434", {}},  // no Windows-1252 byte is Cyrillic
        {"C:\\caf\xE9\r\n", u"\xD83D", {}},
        // The first character goes, whatever its length.
        {utf8(u"\u00C9t\u00E9\r\n\U0001F600x\r\n"), u"", {u"t\u00E9"_qs, u"x"_qs}},
        {utf8(u"\uFEFFC:\\x\r\n"), u"c", {u"C:\\x"_qs}},
    };
    // The text is built from char16_t so that the unpaired surrogate cases reach SearchText
    // unchanged.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(c.volume.toHex(' ').toStdString() + " / " + text.toStdString());
        EXPECT_EQ(engineHits(c.volume, text), c.hits);
        EXPECT_EQ(referenceHits(c.volume, text), c.hits);  // the reference agrees
    }
}

TEST(SearchEngine, ReportsHitsAsSpansOfTheVolume) {
    const QByteArray volume = utf8(u"C:\\a\r\n\u00C9:\\b\r\nC:\\c");
    VolumeScan scan(volume);
    std::vector<HitSpan> hits;
    EXPECT_EQ(scan.encoding(), VolumeEncoding::Utf8);
    EXPECT_EQ(scan.next(SearchText(u":"), 10, hits), 3);
    const std::vector<HitSpan> expected = {{1, 3}, {8, 3}, {14, 3}};
    EXPECT_EQ(hits, expected);
    EXPECT_EQ(scan.hitBytes(hits[1]), QByteArrayView(":\\b"));
    EXPECT_TRUE(scan.done());
    // Once done, next returns 0 for any text and leaves the vector it is given untouched.
    EXPECT_EQ(scan.next(SearchText(u""), 10, hits), 0);  // done stays done
    EXPECT_EQ(hits.size(), 3u);
    // A byte that cannot be read as UTF-8 makes the whole volume Windows-1252.
    EXPECT_EQ(VolumeScan("caf\xE9").encoding(), VolumeEncoding::Windows1252);

    VolumeScan notStarted(volume);
    // A batch of zero returns 0 without starting the scan: nothing is consumed and the scan is not
    // done.
    EXPECT_EQ(notStarted.next(SearchText(u":"), 0, hits), 0);
    EXPECT_FALSE(notStarted.done());
    EXPECT_EQ(notStarted.remainingBytes(), volume.size());

    EXPECT_EQ(SearchText(u"\u00C9T\u00C9 \u212A").foldedText(), u"\u00E9t\u00E9 k"_qs);
}

// --- Generated volumes against the reference. ---

class VolumeMaker {
public:
    // A fixed seed makes every generated volume and needle repeat from run to run.
    explicit VolumeMaker(quint32 seed) : random_(seed) {}

    int below(int bound) { return random_.bounded(bound); }

    // When false, the slice of draws kept for the special characters yields Greek ones instead.
    bool withTrickyCharacters = true;

    // Characters of the kinds catalogue entries hold, and the ones case
    // folding treats specially.
    QString character(bool windows1252) {
        static const QString ascii =
            u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\\ ._-:"_qs;
        static const QString latin =
            u"\u00E9\u00C9\u00E0\u00C0\u00E7\u00C7\u00FC\u00DC\u00F6\u00D6\u00DF\u00FF\u0178\u00B5\u0160\u0161\u0152\u0153\u20AC"_qs;
        static const QString cyrillic =
            u"\u0434\u0414\u043E\u041E\u043A\u041A\u0443\u0423\u0440\u0420\u044B\u042B"_qs;
        static const QString greek = u"\u03C3\u03C2\u03A3\u03B1\u0391\u03A9\u03C9\u039C\u03BC"_qs;
        static const QStringList tricky = {
            u"\u212A"_qs,     u"\u017F"_qs, u"\u0131"_qs, u"\u0130"_qs,     u"\u1E9E"_qs,
            u"\u2126"_qs,     u"\u212B"_qs, u"\u00E5"_qs, u"\U0001F600"_qs, u"\U00010400"_qs,
            u"\U00010428"_qs, u"\uFEFF"_qs, u"\u0345"_qs, u"\u1FBE"_qs};
        // Out of 100 draws, 0-69 give ASCII, 70-84 Latin, 85-91 Cyrillic, 92-96 Greek and 97-99 a
        // special character. For Windows-1252, draws of 85 and above become ASCII too.
        const int kind = below(100);
        if (kind < 70 || (windows1252 && kind >= 85)) {
            return QString(ascii[below(int(ascii.size()))]);
        }
        if (kind < 85) {
            return QString(latin[below(int(latin.size()))]);
        }
        if (kind < 92) {
            return QString(cyrillic[below(int(cyrillic.size()))]);
        }
        if (kind < 97 || !withTrickyCharacters) {
            return QString(greek[below(int(greek.size()))]);
        }
        return tricky[below(int(tricky.size()))];
    }

    // The length is 0 to 11 characters, so lines can be empty.
    QString line(bool windows1252) {
        QString text;
        const int length = below(12);
        for (int i = 0; i < length; ++i) {
            text += character(windows1252);
        }
        return text;
    }

    // Windows-1252 writes one byte per UTF-16 unit and puts '?' for a character it has no code
    // for; the volume's lines list keeps the text as drawn.
    QByteArray encode(const QString& text, bool windows1252) {
        if (!windows1252) {
            return text.toUtf8();
        }
        QByteArray bytes;
        for (const QChar c : text) {
            const int code = platform::windows1252Code(c);
            bytes.append(static_cast<char>(code < 0 ? '?' : code));
        }
        return bytes;
    }

    struct Volume {
        QByteArray bytes;
        QStringList lines;  // texts the needles are cut from
    };

    // Line ends: 12 draws in 20 give CRLF, 3 give LF, 2 a lone CR and 2 a CR with stray text
    // before the LF. The last draw gives an extra empty line, or no end at all on the final line.
    Volume volume(bool windows1252, int lines = 0) {
        Volume made;
        // A count of zero asks for a random count of 1 to 60 lines.
        if (lines == 0) {
            lines = 1 + below(60);
        }
        for (int i = 0; i < lines; ++i) {
            const QString text = line(windows1252);
            made.lines << text;
            made.bytes += encode(text, windows1252);
            const int end = below(20);
            if (end < 12) {
                made.bytes += "\r\n";
            } else if (end < 15) {
                made.bytes += "\n";
            } else if (end < 17) {
                // A lone CR: by the line end cases above, the next generated line then runs up to
                // an LF that belongs to no line, though made.lines still lists it.
                made.bytes += "\r";
            } else if (end < 19) {
                // The stray text between CR and LF belongs to no line and is kept out of
                // made.lines, so needles are never cut from it.
                made.bytes += "\r" + encode(line(windows1252), windows1252) + "\n";
            } else if (i + 1 == lines) {
                // no line end at the end of the volume
            } else {
                made.bytes += "\r\n\r\n";  // an empty line
            }
        }
        return made;
    }

    // A piece of a line with its letters' case changed at random, sometimes
    // to another character of the same folding.
    QString needle(const QStringList& lines, bool windows1252) {
        // One needle in ten is two random characters, not taken from any line, so it often finds
        // nothing.
        if (below(10) == 0) {
            return character(windows1252) + character(windows1252);
        }
        const QString& source = lines[below(int(lines.size()))];
        const QList<uint> characters = source.toUcs4();
        // An empty source line gives from 0 and an empty needle, which matches every line.
        const int from = characters.isEmpty() ? 0 : below(int(characters.size()));
        // Lengths run 0 to 5 code points, clipped at the line's end, so empty needles occur here
        // as well.
        const int length = below(6);
        QString text;
        for (int i = from; i < std::min<int>(from + length, int(characters.size())); ++i) {
            const char32_t c = characters[i];
            char32_t changed = c;
            // 0 changes to upper case, 1 to lower case, 2 to a random character that folds the
            // same, and 3 leaves the character as it was.
            switch (below(4)) {
                case 0:
                    changed = QChar::toUpper(c);
                    break;
                case 1:
                    changed = QChar::toLower(c);
                    break;
                case 2: {
                    // The variants of the character's fold all fold to that same character, so
                    // whichever one is picked should match the original.
                    const auto variants =
                        CaseFoldingTable::instance().variantsOf(QChar::toCaseFolded(c));
                    if (!variants.empty()) {
                        changed = variants[std::size_t(below(int(variants.size())))];
                    }
                    break;
                }
                default:
                    break;
            }
            // One code point becomes one or two UTF-16 units.
            text += QString::fromUcs4(&changed, 1);
        }
        return text;
    }

private:
    QRandomGenerator random_;
};

// 120 volumes, every third one Windows-1252, each searched with 20 needles. The batch size is 1 to
// 4, so hits keep crossing batch boundaries.
TEST(SearchEngine, AgreesWithTheReferenceOnGeneratedVolumes) {
    VolumeMaker maker(20240611);
    int hitsSeen = 0;
    int windows1252Volumes = 0;
    for (int v = 0; v < 120; ++v) {
        const bool windows1252 = v % 3 == 2;
        const VolumeMaker::Volume volume = maker.volume(windows1252);
        // A Windows-1252 volume that happens to be all ASCII reads as valid UTF-8, which is why
        // the count below is held to more than 25 rather than 40.
        windows1252Volumes += VolumeScan(volume.bytes).encoding() == VolumeEncoding::Windows1252;
        for (int n = 0; n < 20; ++n) {
            const QString text = maker.needle(volume.lines, windows1252);
            SCOPED_TRACE(volume.bytes.toHex(' ').toStdString() + " / " + text.toStdString());
            const QStringList expected = referenceHits(volume.bytes, text);
            ASSERT_EQ(engineHits(volume.bytes, text, 1 + maker.below(4)), expected);
            hitsSeen += int(expected.size());
        }
    }
    // The generated cases exercise both encodings and find things.
    EXPECT_GT(windows1252Volumes, 25);
    EXPECT_GT(hitsSeen, 1000);
}

TEST(SearchEngine, AgreesWithTheReferenceOnLargeVolumes) {
    // Volumes of several hundred kilobytes are told and searched piece by
    // piece: a Kelvin sign in one place only, a byte that is not UTF-8 near
    // the end, so that hits found before it must be dropped.
    VolumeMaker maker(4711);
    // With no special characters drawn, the Kelvin sign inserted below is the only one in the
    // volume.
    maker.withTrickyCharacters = false;
    VolumeMaker::Volume large = maker.volume(false, 31'000);
    // Just past the first LF after the middle, so the inserted line starts a line of its own.
    const qsizetype middle = large.bytes.indexOf('\n', large.bytes.size() / 2) + 1;
    large.bytes.insert(middle, utf8(u"C:\\\u212Aey\r\n"));
    large.lines << u"\u212Aey"_qs;
    QByteArray windows1252 = large.bytes;
    // One byte near the end that is not valid UTF-8 turns the whole volume Windows-1252, Kelvin
    // line included.
    windows1252.insert(windows1252.size() - 10, "\xE9");
    ASSERT_GT(large.bytes.size(), 270'000);  // three pieces
    ASSERT_EQ(VolumeScan(large.bytes).encoding(), VolumeEncoding::Utf8);
    ASSERT_EQ(VolumeScan(windows1252).encoding(), VolumeEncoding::Windows1252);

    QStringList texts = {u"KEY"_qs, u"k"_qs, u"\u00E9"_qs};
    for (int n = 0; n < 2; ++n) {
        texts << maker.needle(large.lines, false);
    }
    for (const QByteArray& volume : {large.bytes, windows1252}) {
        // Built once per volume and reused for every text.
        const Reference reference(volume);
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            const QStringList expected = reference.hits(text);
            EXPECT_EQ(engineHits(volume, text, 1000), expected);
            // A batch of 1 << 30 takes every hit in a single call, against many calls with 1000.
            EXPECT_EQ(engineHits(volume, text, 1 << 30), expected);
        }
    }
}

// Switching to another SearchText between calls must go on from the line after the last hit,
// searching the rest for the new text.
TEST(SearchEngine, ResumesWithAChangedText) {
    VolumeMaker maker(77);
    int checked = 0;
    for (int v = 0; v < 60; ++v) {
        const VolumeMaker::Volume volume = maker.volume(v % 2 == 1);
        const QString first = maker.needle(volume.lines, v % 2 == 1);
        const QString second = maker.needle(volume.lines, v % 2 == 1);
        SCOPED_TRACE(volume.bytes.toHex(' ').toStdString() + " / " + first.toStdString() + " / " +
                     second.toStdString());
        const bool isUtf8 = isStrictUtf8(volume.bytes);

        // The reference: hits of the first text up to its k-th hit, then hits
        // of the second text in the lines after that one.
        const auto lines = referenceLines(volume.bytes);
        std::vector<std::size_t> firstHitLines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (referenceHolds(decodeLine(lines[i], isUtf8), first)) {
                firstHitLines.push_back(i);
            }
        }
        // At least two hits of the first text are needed so that the switch can fall before its
        // last hit.
        if (firstHitLines.size() < 2) {
            continue;
        }
        // Between 1 and the hit count less one: with 4 hit lines this is 1 to 3, and the switch
        // comes right after the batches-th hit.
        const std::size_t batches = 1 + std::size_t(maker.below(int(firstHitLines.size()) - 1));
        const std::size_t switchLine = firstHitLines[batches - 1];
        QStringList expected;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QString line = decodeLine(lines[i], isUtf8);
            if ((i <= switchLine && referenceHolds(line, first)) ||
                (i > switchLine && referenceHolds(line, second))) {
                expected << lessFirstCharacter(line);
            }
        }

        VolumeScan scan(volume.bytes);
        const SearchText firstText(first);
        const SearchText secondText(second);
        QStringList got;
        std::vector<HitSpan> hits;
        for (std::size_t batch = 0; batch < batches; ++batch) {
            hits.clear();
            // A batch of one returns exactly one hit, since fewer batches are run than the first
            // text has hits.
            ASSERT_EQ(scan.next(firstText, 1, hits), 1);
            got << scan.hitText(hits.front());
            // What is left starts at the end of the hit's line.
            EXPECT_EQ(scan.remainingBytes(),
                      volume.bytes.size() - (hits.front().start + hits.front().length));
        }
        // The second text is run in batches of three until a short batch ends the scan.
        for (;;) {
            hits.clear();
            const int found = scan.next(secondText, 3, hits);
            for (const HitSpan hit : hits) {
                got << scan.hitText(hit);
            }
            if (found < 3) {
                break;
            }
        }
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(scan.done());
        ++checked;
    }
    // Volumes with fewer than two first-text hits are skipped, so at least a third of the 60 must
    // still be checked.
    EXPECT_GT(checked, 20);
}

TEST(SearchEngine, FastPathsMeetTheirFallbacks) {
    // ASCII text in a UTF-8 volume is compared byte by byte unless the volume
    // holds a character that folds to one of the text's letters; the first
    // line here holds the Kelvin sign, found only by that check.
    QByteArray volume = utf8(u"C:\\\u212Aey\r\n");
    // Many filler lines searched in batches of 7 make the scan resume many times between the two
    // special lines.
    for (int i = 0; i < 3000; ++i) {
        volume += "C:\\Folder\\file" + QByteArray::number(i) + ".txt\r\n";
    }
    // The last line holds U+017F, the other character above ASCII that folds to ASCII according to
    // the test further down.
    volume += utf8(u"C:\\\u017Fky\r\n");
    for (const char16_t* text : {u"KEY", u"k", u"sky", u"ks", u"file29", u"\u212A"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(engineHits(volume, QString::fromUtf16(text), 7),
                  referenceHits(volume, QString::fromUtf16(text)));
    }
}

// --- What the fast paths rely on, checked against Qt. ---

TEST(CaseFolding, CharacterFoldingIsStringFolding) {
    // The engine folds character by character; the reference folds strings.
    std::u32string all;
    // Every code point except the surrogate range.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            all.push_back(c);
        }
    }
    const QList<uint> folded =
        QString::fromUcs4(all.data(), std::ssize(all)).toCaseFolded().toUcs4();
    // An equal count means each code point folds to exactly one, so the two lists line up index by
    // index.
    ASSERT_EQ(folded.size(), std::ssize(all));
    qsizetype differences = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        differences += folded[qsizetype(i)] != CaseFoldingTable::fold(all[i]);
    }
    EXPECT_EQ(differences, 0);
}

TEST(CaseFolding, NoWindows1252CharacterFoldsToAscii) {
    // So ASCII text never matches a byte from 0x80 on in a Windows-1252 volume.
    for (int byte = 0x80; byte < 0x100; ++byte) {
        // Each byte from 0x80 up, read as Windows-1252, must fold to a character at or above 0x80.
        const QChar c = platform::windows1252Char(static_cast<unsigned char>(byte));
        EXPECT_GE(QString(c).toCaseFolded()[0].unicode(), 0x80) << byte;
    }
    // And in UTF-8 only these characters above ASCII fold to ASCII.
    const std::vector<char32_t> expected = {0x017F, 0x212A};
    EXPECT_EQ(CaseFoldingTable::instance().nonAsciiFoldingToAscii(), expected);
}

TEST(CaseFolding, VariantsAreWhatFoldsToACharacter) {
    const CaseFoldingTable& table = CaseFoldingTable::instance();
    // variantsOf lists every character whose fold is its argument, in code point order and
    // including the argument itself; a character that is not some fold's result, such as 'K', gets
    // an empty list.
    EXPECT_EQ(table.variantsOf(U'k'), (std::vector<char32_t>{U'K', U'k', 0x212A}));
    EXPECT_EQ(table.variantsOf(0x03C3), (std::vector<char32_t>{0x03A3, 0x03C2, 0x03C3}));
    EXPECT_EQ(table.variantsOf(0x0130), (std::vector<char32_t>{0x0130}));
    EXPECT_TRUE(table.variantsOf(U'K').empty());  // K folds to k
}

// --- The encoding check and the byte scans. ---

std::vector<platform::Utf8Check> utf8ChecksThisProcessorRuns() {
    // Only the checks this processor can run, so the tests below never call an instruction set it
    // lacks.
    std::vector<platform::Utf8Check> checks;
    for (const auto check :
         {platform::Utf8Check::Plain, platform::Utf8Check::Avx2, platform::Utf8Check::Avx512}) {
        if (platform::canCheckUtf8With(check)) {
            checks.push_back(check);
        }
    }
    return checks;
}

TEST(SearchEngine, TellsTheEncodingLikeAStrictUtf8Check) {
    // Valid and broken sequences at every place of the vector blocks, and
    // long runs of ASCII between them.
    const QList<QByteArray> pieces = {"a",
                                      "\xC3\xA9",
                                      "\xE2\x82\xAC",
                                      "\xF0\x9F\x98\x80",
                                      "\xEF\xBB\xBF",
                                      "\xF4\x8F\xBF\xBF",
                                      "\xE0\xA0\x80",
                                      "\xF0\x90\x80\x80",
                                      "\xED\x9F\xBF",
                                      "\xEE\x80\x80",
                                      "\xC2\x80",
                                      "\x80",
                                      "\xC0\xAF",
                                      "\xE0\x80\xAF",
                                      "\xED\xA0\x80",
                                      "\xF4\x90\x80\x80",
                                      "\xC3",
                                      "\xE2\x82",
                                      "\xFF",
                                      "\xF8\x88\x80\x80\x80",
                                      "\xF0\x80\x80\x80",
                                      "\xF5\x80\x80\x80",
                                      "\xC3\xA9\xA9",
                                      "\xE2\x82\xAC\x80"};
    const std::vector<platform::Utf8Check> checks = utf8ChecksThisProcessorRuns();
    QRandomGenerator random(5);
    int invalid = 0;
    for (int round = 0; round < 6000; ++round) {
        // Every tenth round runs up to 400 bytes, the rest up to 140, so pieces land at many
        // places across vector blocks.
        QByteArray bytes(random.bounded(round % 10 == 0 ? 400 : 140), 'x');
        // Even rounds insert only pieces that are valid alone, yet one piece can land inside
        // another and split it, so some of these rounds are invalid too.
        const bool validPiecesOnly = round % 2 == 0;
        for (int k = 0; k < 1 + random.bounded(4); ++k) {
            const QByteArray& piece = pieces[random.bounded(int(pieces.size()))];
            if (validPiecesOnly && !isStrictUtf8(piece)) {
                continue;
            }
            bytes.insert(random.bounded(int(bytes.size()) + 1), piece);
        }
        // The strict check sets the expected answer for each of the vector checks and for
        // VolumeScan's encoding.
        const bool valid = isStrictUtf8(bytes);
        invalid += !valid;
        for (const auto check : checks) {
            ASSERT_EQ(platform::isValidUtf8TextWith(check, bytes), valid)
                << int(check) << ": " << bytes.toHex(' ').toStdString();
        }
        ASSERT_EQ(VolumeScan(bytes).encoding() == VolumeEncoding::Utf8, valid);
    }
    // Both outcomes must be common, or the comparison above would say little.
    EXPECT_GT(invalid, 1000);
    EXPECT_LT(invalid, 5000);
}

// A sequence cut short just before a block of plain ASCII: the vector checks
// skip such blocks, so the cut must still be seen at every place in a block.
TEST(SearchEngine, TellsASequenceCutShortBeforeARunOfAscii) {
    // Sequences two to four bytes long, each cut at every shorter length, after 0 to 199 ASCII
    // bytes so the cut falls at every offset inside a block.
    const QByteArray whole[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    for (const auto check : utf8ChecksThisProcessorRuns()) {
        for (const QByteArray& sequence : whole) {
            for (qsizetype cut = 1; cut < sequence.size(); ++cut) {
                for (int before = 0; before < 200; ++before) {
                    const QByteArray ascii(before, 'a');
                    const QByteArray after(300, 'b');
                    const QByteArray cutShort = ascii + sequence.first(cut) + after;
                    const QByteArray complete = ascii + sequence + after;
                    ASSERT_FALSE(platform::isValidUtf8TextWith(check, cutShort))
                        << int(check) << " " << before << " " << cut;
                    ASSERT_TRUE(platform::isValidUtf8TextWith(check, complete))
                        << int(check) << " " << before;
                }
            }
        }
    }
}

TEST(ByteSearch, VectorScansAgreeWithPlainLoops) {
    // SSE2 is always tested; AVX2 and AVX-512 only when the processor offers them.
    std::vector<ByteScans> implementations = {
        {simd::findCandidateSse2, simd::findLineBreakSse2, simd::findLastLineBreakSse2}};
    if (platform::hasAvx2()) {
        implementations.push_back(
            {simd::findCandidateAvx2, simd::findLineBreakAvx2, simd::findLastLineBreakAvx2});
    }
    if (platform::hasFullSpeedAvx512()) {
        implementations.push_back(
            {simd::findCandidateAvx512, simd::findLineBreakAvx512, simd::findLastLineBreakAvx512});
    }
    QRandomGenerator random(9);
    for (int round = 0; round < 3000; ++round) {
        // Mostly one filler byte, the others at a rate that changes from round
        // to round, so that the vector loops run for a while or stop at once.
        std::vector<std::uint8_t> data(random.bounded(300u));
        // Even rounds give a rate of 1 to 4, so special bytes are dense; odd rounds give up to
        // 200, so long runs of filler pass through the vector loops.
        const int rate = 1 + random.bounded(round % 2 == 0 ? 4 : 200);
        for (auto& byte : data) {
            byte = random.bounded(rate) == 0
                       ? static_cast<std::uint8_t>("aAbB\r\n\xC3\xA9"[random.bounded(8)])
                       : std::uint8_t{'x'};
        }
        const qsizetype size = std::ssize(data);
        const int length = 1 + random.bounded(4);
        // Two byte tests at random offsets within a needle of 1 to 4 bytes; the expected answer
        // comes from matches alone, so every scan is held to that one definition.
        const Probe probe{random.bounded(length),
                          {static_cast<std::uint8_t>(random.bounded(2) ? 0xDF : 0xFF), 'A'},
                          random.bounded(length),
                          {0xFF, static_cast<std::uint8_t>("bB\xA9"[random.bounded(3)])}};
        // The last start where the needle still fits, plus one; data shorter than the needle gives
        // 0, so no candidate can be found.
        const qsizetype end = std::max<qsizetype>(0, size - length + 1);
        const qsizetype from = random.bounded(int(end) + 1);
        qsizetype expectedCandidate = -1;
        // The first position at or after from where both tests pass, or -1 if there is none.
        for (qsizetype p = from; p < end && expectedCandidate < 0; ++p) {
            if (probe.first.matches(data[std::size_t(p + probe.firstOffset)]) &&
                probe.second.matches(data[std::size_t(p + probe.secondOffset)])) {
                expectedCandidate = p;
            }
        }
        const auto isBreak = [&](qsizetype p) {
            return data[std::size_t(p)] == '\n' || data[std::size_t(p)] == '\r';
        };
        // The first CR or LF at or after from, or size when there is none.
        qsizetype expectedBreak = from;
        while (expectedBreak < size && !isBreak(expectedBreak)) {
            ++expectedBreak;
        }
        const qsizetype to = from + random.bounded(int(size - from) + 1);
        // The last CR or LF in [from, to), or -1 when there is none, an empty range included.
        qsizetype expectedLastBreak = to - 1;
        while (expectedLastBreak >= from && !isBreak(expectedLastBreak)) {
            --expectedLastBreak;
        }
        if (expectedLastBreak < from) {
            expectedLastBreak = -1;
        }

        for (const ByteScans& implementation : implementations) {
            ASSERT_EQ(implementation.findCandidate(data.data(), from, end, probe),
                      expectedCandidate);
            ASSERT_EQ(implementation.findLineBreak(data.data(), from, size), expectedBreak);
            ASSERT_EQ(implementation.findLastLineBreak(data.data(), from, to), expectedLastBreak);
        }
    }
}

// An empty sequence is found in any data, and empty data never holds a non-empty one; the last
// case puts its sequence after 100 filler bytes so that a vector loop must reach it.
TEST(ByteSearch, FindsByteSequences) {
    struct Case {
        QByteArray data;
        QByteArray sequence;
        bool found;
    };
    const Case cases[] = {
        {"axdabd", "abd", true},  // after a place where only the probed bytes agree
        {"axd", "abd", false},
        {"ab", "abd", false},
        {"", "a", false},
        {"abc", "", true},
        {QByteArray(100, 'x') + "\xC5\xBF", "\xC5\xBF", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            containsBytes(reinterpret_cast<const std::uint8_t*>(c.data.constData()), c.data.size(),
                          reinterpret_cast<const std::uint8_t*>(c.sequence.constData()),
                          c.sequence.size()),
            c.found)
            << c.data.toStdString() << " / " << c.sequence.toStdString();
    }
}

}  // namespace
}  // namespace kob::browser
