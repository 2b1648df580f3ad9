/*
 * Turns what the password dialog holds into a refusal or a go-ahead. decideOk checks the typed
 * current password first and checks the two new-password entries only when a change is asked for.
 * It asks for the new password to be stored only when both checks pass.
 */
#include "protection/password_check.h"

namespace kob::protection {
namespace {

constexpr QStringView kSorry = u"Sorry...";
constexpr QStringView kError = u"Error";

}  // namespace

std::optional<Refusal> currentPasswordRefusal(const catalog::PasswordVerifier& master,
                                              QStringView typed) {
    if (master.verify(typed)) {
        return std::nullopt;
    }
    return Refusal{QStringLiteral("Password is incorrect."), kSorry.toString(), false};
}

std::optional<Refusal> newPasswordRefusal(QStringView first, QStringView second) {
    const std::optional<QString> problem = catalog::newPasswordProblem(first, second);
    if (!problem) {
        return std::nullopt;
    }
    // Two entries that differ are the one problem told as "Sorry...", and
    // the one after which both entries are typed anew.
    const bool differ = first != second;
    return Refusal{*problem, (differ ? kSorry : kError).toString(), differ};
}

OkDecision decideOk(const catalog::PasswordVerifier& master, const PasswordForm& form) {
    // A wrong current password is the only message shown, even if the new entries are also bad.
    if (auto refusal = currentPasswordRefusal(master, form.current)) {
        return {std::move(refusal), false};
    }
    // Unchecked box: the correct password goes on without reading the new-password fields.
    if (!form.changePassword) {
        return {std::nullopt, false};
    }
    if (auto refusal = newPasswordRefusal(form.first, form.second)) {
        return {std::move(refusal), false};
    }
    return {std::nullopt, true};
}

}  // namespace kob::protection
