#pragma once
// What the password dialog's OK action decides, without any window: whether
// the typed password opens, whether a new password may be set, and what the
// user is told when not. The dialog and "kob passwd" both follow it.
//
// The typed password is verified against the stored master password (a hash,
// or an old shifted password); it is never kept, logged or shown.

#include <QString>
#include <QStringView>
#include <optional>

#include "catalog/password.h"

namespace kob::protection {

// A message the user is shown instead of going on: text and title of an
// information box with one OK button.
struct Refusal {
    QString text;
    QString title;
    // Whether the new password's two fields are emptied afterwards.
    bool emptyNewPasswordFields = false;

    friend bool operator==(const Refusal&, const Refusal&) = default;
};

// "Password is incorrect." unless the typed password is the master password.
std::optional<Refusal> currentPasswordRefusal(const catalog::PasswordVerifier& master,
                                              QStringView typed);

// Why a new password typed twice cannot be set, checked in this order: the
// two entries differ (both fields are emptied), it is longer than 10
// characters, it is empty. Nothing when it can be set.
std::optional<Refusal> newPasswordRefusal(QStringView first, QStringView second);

// What the dialog holds when OK is pressed.
struct PasswordForm {
    QString current;      // Text1
    bool changePassword;  // Check1
    QString first;        // Text2
    QString second;       // Text3
};

// The OK action's decision: a refusal (the dialog stays open), or go on,
// storing `first` as the new master password first when asked for.
struct OkDecision {
    std::optional<Refusal> refusal;
    bool storeNewPassword = false;
};

OkDecision decideOk(const catalog::PasswordVerifier& master, const PasswordForm& form);

}  // namespace kob::protection
