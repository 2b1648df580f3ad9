#include "console.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "platform/codepage.h"
#include "platform/paths.h"

namespace kob::tools {
namespace {

// Turns the terminal's echo off for its lifetime.
class EchoOff {
public:
    EchoOff() : active_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (active_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff() {
        if (active_) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_;
};

}  // namespace

QString shownPath(QStringView path) {
    QByteArray posix;
    if (kob::platform::posixPathOf(path, posix)) {
        return path.toString();
    }
    return QString::fromUtf8(posix);
}

std::ostream& ProcessConsole::out() {
    return std::cout;
}
std::ostream& ProcessConsole::err() {
    return std::cerr;
}

bool ProcessConsole::inputIsTerminal() const {
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<QString> ProcessConsole::readSecret(const QString& prompt) {
    std::cerr << prompt.toStdString() << std::flush;
    std::optional<QString> line;
    {
        const EchoOff quiet;
        line = readLine();
    }
    std::cerr << '\n';
    return line;
}

std::optional<QString> ProcessConsole::readLine() {
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return kob::platform::decodeSystemText(QByteArrayView(line.data(), std::ssize(line)));
}

}  // namespace kob::tools
