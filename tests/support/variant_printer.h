#pragma once
// Variants as GoogleTest prints them in failure messages: the type code and,
// where there is one, the text.

#include <ostream>

#include "platform/com/variant.h"

namespace kob::com {

inline void PrintTo(const Variant& value, std::ostream* out) {
    Variant text;
    const bool readable = SUCCEEDED(value.changeType(VT_BSTR, text));
    *out << "vt " << value.vt();
    if (readable) {
        *out << " \"" << text.string()->toStdString() << '"';
    }
}

}  // namespace kob::com
