#pragma once
// A result code together with the sentence a user reads when it is a failure.
//
// Result codes alone say what kind of thing went wrong; the message says which
// file, which control or which entry and how to put it right.

#include <QString>
#include <utility>

#include "com_types.h"

namespace kob::com {

// Every Outcome is looked at: a failure dropped unread is a message lost.
struct [[nodiscard]] Outcome {
    HRESULT result = S_OK;
    QString message;  // empty on success

    bool succeeded() const { return SUCCEEDED(result); }
    bool failed() const { return FAILED(result); }

    static Outcome success() { return {}; }
    static Outcome failure(HRESULT code, QString text) { return {code, std::move(text)}; }
};

}  // namespace kob::com
