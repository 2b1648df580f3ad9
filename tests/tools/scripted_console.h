#pragma once
// A console for the tool's commands in tests: standard input as given lines,
// standard output and error kept as text, the terminal as the test says.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <sstream>
#include <string>

#include "tools/console.h"

namespace kob::tools {

class ScriptedConsole final : public Console {
public:
    explicit ScriptedConsole(std::deque<QString> input = {}, bool terminal = false)
        : input_(std::move(input)), terminal_(terminal) {}

    std::ostream& out() override { return out_; }
    std::ostream& err() override { return err_; }
    bool inputIsTerminal() const override { return terminal_; }
    bool outputIsTerminal() const override { return outputTerminal; }
    std::optional<QString> readSecret(const QString& prompt) override {
        prompts.push_back(prompt);
        return readLine();
    }
    std::optional<QString> readLine() override {
        if (input_.empty()) {
            return std::nullopt;
        }
        QString line = input_.front();
        input_.pop_front();
        return line;
    }

    std::string output() const { return out_.str(); }
    QByteArray outputBytes() const { return QByteArray::fromStdString(out_.str()); }
    std::string errors() const { return err_.str(); }

    QStringList prompts;          // the prompts of the secrets read, in order
    bool outputTerminal = false;  // whether standard output is a terminal

private:
    std::deque<QString> input_;
    bool terminal_;
    std::ostringstream out_;
    std::ostringstream err_;
};

}  // namespace kob::tools
