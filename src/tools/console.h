#pragma once
// The terminal side of the command-line tool, behind a seam so that tests
// drive the commands with strings.

#include <QString>
#include <QStringView>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kob::tools {

class Console {
public:
    virtual ~Console() = default;
    virtual std::ostream& out() = 0;
    virtual std::ostream& err() = 0;
    // Whether standard input is a terminal (a person typing).
    virtual bool inputIsTerminal() const = 0;
    // Whether standard output is a terminal, which must not be handed control
    // characters from a catalogue (see terminalSafe).
    virtual bool outputIsTerminal() const { return false; }
    // Asks for a secret on the terminal without showing what is typed. The
    // terminal's settings are restored however the prompt ends, an interrupt
    // (Ctrl-C) included.
    virtual std::optional<QString> readSecret(const QString& prompt) = 0;
    // One line of standard input, without its line end; none at its end.
    virtual std::optional<QString> readLine() = 0;
    // Why standard output could not be written, once it failed (out() is then
    // in a failed state); empty while it has not failed.
    virtual std::error_code outputError() const { return {}; }
    // The columns of the terminal that standard error is, when a status line
    // may be drawn there; none when standard error is no terminal.
    virtual std::optional<int> statusColumns() const { return std::nullopt; }
};

// A path as a person at the terminal knows it: the POSIX path it stands for.
QString shownPath(QStringView path);

// UTF-8 text as it may reach a terminal: every control character (C0 but the
// line feed, DEL, and C1, which a terminal would act on as escape sequences)
// and every byte outside valid UTF-8 becomes '?', as "ls -q" shows names.
std::string terminalSafe(std::string_view utf8);

// Standard input, output and error of this process. Standard output is
// buffered here, so that a failed write is known with its reason.
class ProcessConsole final : public Console {
public:
    ProcessConsole();
    ~ProcessConsole() override;
    ProcessConsole(const ProcessConsole&) = delete;
    ProcessConsole& operator=(const ProcessConsole&) = delete;

    std::ostream& out() override;
    std::ostream& err() override;
    bool inputIsTerminal() const override;
    bool outputIsTerminal() const override;
    std::optional<QString> readSecret(const QString& prompt) override;
    std::optional<QString> readLine() override;
    std::error_code outputError() const override;
    std::optional<int> statusColumns() const override;

private:
    class OutputBuffer;
    std::unique_ptr<OutputBuffer> outputBuffer_;
    std::unique_ptr<std::ostream> out_;
};

}  // namespace kob::tools
