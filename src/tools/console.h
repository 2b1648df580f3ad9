#pragma once
// The terminal side of the command-line tool, behind a seam so that tests
// drive the commands with strings.

#include <QString>
#include <QStringView>
#include <iosfwd>
#include <optional>

namespace kob::tools {

class Console {
public:
    virtual ~Console() = default;
    virtual std::ostream& out() = 0;
    virtual std::ostream& err() = 0;
    // Whether standard input is a terminal (a person typing).
    virtual bool inputIsTerminal() const = 0;
    // Asks for a secret on the terminal without showing what is typed.
    virtual std::optional<QString> readSecret(const QString& prompt) = 0;
    // One line of standard input, without its line end; none at its end.
    virtual std::optional<QString> readLine() = 0;
};

// A path as a person at the terminal knows it: the POSIX path it stands for.
QString shownPath(QStringView path);

// Standard input, output and error of this process.
class ProcessConsole final : public Console {
public:
    std::ostream& out() override;
    std::ostream& err() override;
    bool inputIsTerminal() const override;
    std::optional<QString> readSecret(const QString& prompt) override;
    std::optional<QString> readLine() override;
};

}  // namespace kob::tools
