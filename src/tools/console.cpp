#include "console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace kob::tools {
namespace {

// The signals that end the process by default and may arrive while a secret
// is typed: the terminal's settings must be put back before it ends.
constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal's settings from before the prompt, for the signal handler.
termios gSavedTerminal{};

extern "C" void restoreTerminalAndEnd(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
    constexpr char kNewLine = '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, &kNewLine, 1);
    // The handler was installed once only: the signal, raised again, takes
    // its default action (ending the process) as soon as this returns.
    ::raise(signal);
}

// Turns the terminal's echo off for its lifetime, and puts the terminal's
// settings back should a signal end the process meanwhile.
class EchoOff {
public:
    EchoOff() : active_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!active_) {
            return;
        }
        gSavedTerminal = saved_;
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            struct sigaction current {};
            ::sigaction(kEndingSignals[i], nullptr, &current);
            // A signal the process was started to ignore stays ignored.
            if (current.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction restore {};
            restore.sa_handler = restoreTerminalAndEnd;
            restore.sa_flags = static_cast<int>(SA_RESETHAND);
            sigemptyset(&restore.sa_mask);
            installed_[i] = ::sigaction(kEndingSignals[i], &restore, &previous_[i]) == 0;
        }
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (!active_) {
            return;
        }
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            if (installed_[i]) {
                ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
            }
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_;
    std::array<struct sigaction, kEndingSignals.size()> previous_{};
    std::array<bool, kEndingSignals.size()> installed_{};
};

}  // namespace

// Standard output's buffer, written with write(2) so that a failure keeps
// its reason; after one, nothing more is written.
class ProcessConsole::OutputBuffer final : public std::streambuf {
public:
    OutputBuffer() : buffer_(kCapacity) { resetArea(); }
    std::error_code error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    static constexpr std::size_t kCapacity = std::size_t{64} << 10;

    void resetArea() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    bool drain() {
        const char* next = pbase();
        std::size_t left = std::size_t(pptr() - pbase());
        resetArea();
        while (left > 0 && !error_) {
            const ssize_t written = ::write(STDOUT_FILENO, next, left);
            if (written < 0) {
                if (errno != EINTR) {
                    error_ = std::error_code(errno, std::generic_category());
                }
                continue;
            }
            next += written;
            left -= std::size_t(written);
        }
        return !error_;
    }

    std::vector<char> buffer_;
    std::error_code error_;
};

QString shownPath(QStringView path) {
    QByteArray posix;
    if (kob::platform::posixPathOf(path, posix)) {
        return path.toString();
    }
    return QString::fromUtf8(posix);
}

ProcessConsole::ProcessConsole()
    : outputBuffer_(std::make_unique<OutputBuffer>()),
      out_(std::make_unique<std::ostream>(outputBuffer_.get())) {
    // What goes to standard error follows what went to standard output
    // before it, as on a terminal both share.
    std::cerr.tie(out_.get());
}

ProcessConsole::~ProcessConsole() {
    std::cerr.tie(nullptr);
    out_->flush();
}

std::string terminalSafe(std::string_view utf8) {
    std::string safe;
    safe.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto size = static_cast<qsizetype>(utf8.size());
    for (qsizetype at = 0; at < size;) {
        const kob::platform::Utf8Step step = kob::platform::decodeUtf8Step(bytes + at, size - at);
        const char32_t c = step.codePoint;
        if (step.length == 0 || (c < 0x20 && c != U'\n') || (c >= 0x7F && c <= 0x9F)) {
            safe.push_back('?');
            at += std::max(step.length, 1);
            continue;
        }
        safe.append(
            utf8.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(step.length)));
        at += step.length;
    }
    return safe;
}

std::ostream& ProcessConsole::out() {
    return *out_;
}
std::ostream& ProcessConsole::err() {
    return std::cerr;
}

bool ProcessConsole::inputIsTerminal() const {
    return ::isatty(STDIN_FILENO) == 1;
}

bool ProcessConsole::outputIsTerminal() const {
    return ::isatty(STDOUT_FILENO) == 1;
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

std::error_code ProcessConsole::outputError() const {
    return outputBuffer_->error();
}

std::optional<int> ProcessConsole::statusColumns() const {
    if (::isatty(STDERR_FILENO) != 1) {
        return std::nullopt;
    }
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return 80;  // a terminal that does not tell its width
    }
    return int(size.ws_col);
}

}  // namespace kob::tools
