#include "settings.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "volumes.h"

namespace kob::catalog {

namespace platform = kob::platform;

namespace {

// Seven significant digits are about all a float holds.
constexpr int kSignificantDigits = 7;

// Lines as the file is read: each ends at a carriage return, a line feed, or
// both together; text after the last line end is a line too.
std::vector<QByteArrayView> splitLines(QByteArrayView bytes) {
    // For example, "a\r\nb\rc\n" gives "a", "b" and "c"; "\n\n" gives two empty lines; an empty
    // file gives no lines.
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c != '\r' && c != '\n') {
            ++at;
            continue;
        }
        lines.push_back(bytes.sliced(start, at - start));
        // CR LF is taken as one line end, so "a\r\n" yields the single line "a" and not an extra
        // empty one.
        at += (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ? 2 : 1;
        start = at;
    }
    if (start < bytes.size()) {
        lines.push_back(bytes.sliced(start));
    }
    return lines;
}

std::optional<QByteArray> hashLineOf(QStringView password, PasswordVerifier& verifier) {
    // The verifier is replaced only after hashing succeeded; on failure it is left as it was and
    // there is no line.
    auto made = PasswordVerifier::fromNewPassword(password);
    if (!made) {
        return std::nullopt;
    }
    verifier = std::move(*made);
    return verifier.hashLine().toLatin1();
}

}  // namespace

QString settingsFilePath() {
    return platform::catalogueHome() + u"\\Kob-Delv.ini";
}

QByteArray formatNumberText(float value) {
    double number = static_cast<double>(value);
    // NaN, infinities and both zeros are all written as "0".
    if (!std::isfinite(number) || number == 0) {
        return "0";
    }
    // This counts the digits before the point. For 1234.5, log10 is about 3.09, so there are 4
    // digits and 3 decimals: "1234.500", trimmed to "1234.5". For 0.05 it gives -1 digits and 8
    // decimals.
    const int integerDigits = static_cast<int>(std::floor(std::log10(std::fabs(number)))) + 1;
    int decimals = std::max(0, kSignificantDigits - integerDigits);
    if (integerDigits > kSignificantDigits) {
        const double unit = std::pow(10.0, integerDigits - kSignificantDigits);
        // For 123456789 there are 9 digits, so the unit is 100 and the value is rounded to
        // 123456800, written with no decimals.
        number = std::round(number / unit) * unit;
    }
    // The cap bounds the digits to_chars is asked for; together with at most 39 integer digits of
    // a float, it fits the buffer.
    decimals = std::min(decimals, 45);
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, decimals);
    // If to_chars fails, the text is empty, and the last line turns it into "0".
    QByteArray text(buffer, error == std::errc{} ? end - buffer : 0);
    // Zeros are trimmed only after a point, so "7800" keeps its zeros while "7815.000" becomes
    // "7815".
    if (text.contains('.')) {
        while (text.endsWith('0')) {
            text.chop(1);
        }
        if (text.endsWith('.')) {
            text.chop(1);
        }
    }
    return text == "-0" || text.isEmpty() ? QByteArray("0") : text;
}

float parseNumberText(QByteArrayView text) {
    qsizetype at = 0;
    // from_chars does not skip blanks itself. Text after the number is ignored, so "7815 twips"
    // reads as 7815.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    float value = 0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // No number, or one out of float range such as "1e40", gives 0.
    if (error != std::errc{} || !std::isfinite(value)) {
        return 0;
    }
    return value;
}

// Every line, the last one included, ends with CR LF.
QByteArray settingsContent(QByteArrayView passwordLine, WindowSize size) {
    QByteArray content;
    content.append(passwordLine);
    content.append("\r\n");
    content.append(formatNumberText(size.width));
    content.append("\r\n");
    content.append(formatNumberText(size.height));
    content.append("\r\n");
    return content;
}

std::error_code createSettingsFile(QStringView password, WindowSize size) {
    const QString path = settingsFilePath();
    // A folder with the file's name also counts as existing, so nothing is ever replaced here.
    if (platform::fileExists(path) || platform::folderExists(path)) {
        return std::make_error_code(std::errc::file_exists);
    }
    PasswordVerifier verifier;
    const auto line = hashLineOf(password, verifier);
    if (!line) {
        // When hashing fails, that is reported as a lack of memory.
        return std::make_error_code(std::errc::not_enough_memory);
    }
    return platform::replaceFile(path, settingsContent(*line, size), {}, kCatalogueFileMode);
}

LoadResult Settings::LoadSettings(LoadStage stage, WindowSize designSize, WindowSize& size) {
    // Only start-up may end the program for want of a file: later there is a
    // password to keep.
    const LoadResult unreadable =
        stage == LoadStage::StartUp ? LoadResult::EndProgram : LoadResult::KeptHeld;
    QByteArray bytes;
    if (platform::readWholeFile(settingsFilePath(), bytes, kMaxSettingsFileSize)) {
        return unreadable;
    }
    const std::vector<QByteArrayView> lines = splitLines(bytes);
    if (lines.empty()) {
        return unreadable;
    }
    // An empty first line means there is no password to check against, so it ends the program at
    // either stage.
    if (lines[0].isEmpty()) {
        return LoadResult::EndProgram;
    }
    // The file's encoding is told by the whole file, as for every text file of the system.
    const bool utf8 = platform::isValidUtf8Text(bytes);
    const QString line1 =
        utf8 ? QString::fromUtf8(lines[0]) : platform::decodeWindows1252(lines[0]);
    masterPassword_ = PasswordVerifier::fromStoredLine(line1);
    // A missing line gives the design size, but a line that is present yet holds no number gives
    // 0.
    size.width = lines.size() > 1 ? parseNumberText(lines[1]) : designSize.width;
    size.height = lines.size() > 2 ? parseNumberText(lines[2]) : designSize.height;
    return LoadResult::Loaded;
}

bool Settings::SaveSettingsKeepPassword(WindowSize size) {
    const QString path = settingsFilePath();
    QByteArray bytes;
    if (platform::readWholeFile(path, bytes, kMaxSettingsFileSize)) {
        return false;
    }
    const std::vector<QByteArrayView> lines = splitLines(bytes);
    // An empty file has no lines, so it is rewritten with an empty first line.
    const QByteArrayView line1 = lines.empty() ? QByteArrayView() : lines[0];
    return !platform::replaceFile(path, settingsContent(line1, size), {}, kCatalogueFileMode);
}

bool Settings::SaveSettingsNewPassword(QStringView password, WindowSize size) {
    // masterPassword_ already holds the new password when the write is tried, and it keeps holding
    // it even if the file is not replaced.
    const auto line = hashLineOf(password, masterPassword_);
    if (!line) {
        return false;
    }
    return !platform::replaceFile(settingsFilePath(), settingsContent(*line, size), {},
                                  kCatalogueFileMode);
}

}  // namespace kob::catalog
