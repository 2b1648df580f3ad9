#pragma once
// A message-box service for tests: records every box and answers as told.

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "platform/message_box.h"

namespace kob::testing {

struct ShownMessageBox {
    QString text;
    QString title;
    platform::MessageBoxIcon icon;
    platform::MessageBoxButtons buttons;
    QWidget* owner = nullptr;  // the window the box was shown over, if one was named
};

class ScriptedMessageBoxes final : public platform::MessageBoxService {
public:
    ScriptedMessageBoxes() : scoped_(*this) {}

    int show(const QString& text, const QString& title, platform::MessageBoxIcon icon,
             platform::MessageBoxButtons buttons) override {
        return showOver(nullptr, text, title, icon, buttons);
    }

    int showOver(QWidget* owner, const QString& text, const QString& title,
                 platform::MessageBoxIcon icon, platform::MessageBoxButtons buttons) override {
        shown.push_back({text, title, icon, buttons, owner});
        if (onShow) {
            onShow(shown.back());
        }
        if (answers.empty()) {
            return platform::IDOK;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<ShownMessageBox> shown;
    std::deque<int> answers;  // the next boxes' answers; OK when none is left
    // Runs while a box is shown, as a user would act before answering it.
    std::function<void(const ShownMessageBox&)> onShow;

private:
    platform::ScopedMessageBoxService scoped_;
};

}  // namespace kob::testing
