#pragma once
// Answers modal windows as a user would: each step waits until a window of
// its type is the active modal window (a new one each time) and then acts
// on it. Actions run from the event loop, not inside a poll, so one that
// opens a further modal window does not hold up the script.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

namespace kob::testing {

class ModalScript {
public:
    ModalScript() {
        poll_.setInterval(2);
        QObject::connect(&poll_, &QTimer::timeout, [this] { step(); });
        poll_.start();
    }
    ~ModalScript() { poll_.stop(); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // The next modal window of type Window gets this action.
    template <typename Window>
    void then(std::function<void(Window&)> action) {
        steps_.push_back({[](QWidget& modal) { return qobject_cast<Window*>(&modal) != nullptr; },
                          [action = std::move(action)](QWidget& modal) {
                              action(*qobject_cast<Window*>(&modal));
                          }});
    }

    // Steps not taken yet.
    std::size_t pending() const { return steps_.size(); }

private:
    struct Step {
        std::function<bool(QWidget&)> matches;
        std::function<void(QWidget&)> act;
    };

    void step() {
        QWidget* const modal = QApplication::activeModalWidget();
        if (steps_.empty() || modal == nullptr || modal == handled_ || !modal->isVisible() ||
            !steps_.front().matches(*modal)) {
            return;
        }
        QPointer<QWidget> target(modal);
        QMetaObject::invokeMethod(
            qApp,
            [target, act = std::move(steps_.front().act)] {
                if (target) {
                    act(*target);
                }
            },
            Qt::QueuedConnection);
        handled_ = modal;
        steps_.pop_front();
    }

    std::deque<Step> steps_;
    QPointer<QWidget> handled_;
    QTimer poll_;
};

}  // namespace kob::testing
