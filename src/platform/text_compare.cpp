/*
 * Case-insensitive name comparison built on Qt's case-insensitive compare, with ordering broken by
 * an exact comparison when names differ only in case.
 */
#include "text_compare.h"

namespace kob::platform {

QString foldCase(QStringView text) {
    return text.toString().toCaseFolded();
}

bool nameLessIgnoringCase(QStringView a, QStringView b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0) {
        return folded < 0;
    }
    // Names equal when case is ignored, such as "Read" and "READ", fall back to a case-sensitive
    // comparison, so their order is still fixed.
    return a.compare(b, Qt::CaseSensitive) < 0;
}

bool equalIgnoringCase(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace kob::platform
