#include "window_description.h"

#include <algorithm>
#include <system_error>

#include "platform/files.h"
#include "registry.h"
#include "text_tokens.h"

namespace kob::com {
namespace {

constexpr QStringView kHeader = u"KOB-DELV-WINDOW 1";

// The line that stores one property, or nothing for a value the format does not hold.
std::optional<QString> propertyLine(const QString& name, const Variant& value) {
    const QString quotedName = detail::quoted(name);
    if (value.isEmpty()) {
        return u"  empty " + quotedName;
    }
    if (const auto number = value.int16()) {
        return u"  integer " + quotedName + u' ' + QString::number(*number);
    }
    if (const auto number = value.int32()) {
        return u"  long " + quotedName + u' ' + QString::number(*number);
    }
    if (const auto flag = value.boolean()) {
        return u"  boolean " + quotedName + (*flag ? u" true" : u" false");
    }
    if (const auto text = value.string()) {
        return u"  string " + quotedName + u' ' + detail::quoted(*text);
    }
    if (const auto code = value.error()) {
        return u"  error " + quotedName + u" 0x" +
               QString::number(static_cast<std::uint32_t>(*code), 16).toUpper();
    }
    return std::nullopt;
}

// The value of a property line; an empty message when it is fine.
Variant parseValue(QStringView kind, const std::vector<detail::Token>& tokens, QString& problem) {
    const bool hasData = tokens.size() == 3;
    if (kind == u"empty") {
        if (tokens.size() != 2) {
            problem = QStringLiteral("an empty property is: empty \"name\"");
        }
        return {};
    }
    if (!hasData) {
        problem = QStringLiteral("a %1 property is: %1 \"name\" value").arg(kind);
        return {};
    }
    const detail::Token& data = tokens[2];
    if (kind == u"string") {
        if (!data.quoted) {
            problem = QStringLiteral("a string must be quoted");
        }
        return Variant::fromString(data.text);
    }
    if (data.quoted) {
        problem = u"a " + kind + u" value must not be quoted";
        return {};
    }
    bool ok = false;
    if (kind == u"integer") {
        const short number = data.text.toShort(&ok, 10);
        if (!ok) {
            problem = u"\"" + data.text + u"\" is not an integer from -32768 to 32767";
        }
        return Variant::fromInt16(number);
    }
    if (kind == u"long") {
        const int number = data.text.toInt(&ok, 10);
        if (!ok) {
            problem = u"\"" + data.text + u"\" is not an integer from -2147483648 to 2147483647";
        }
        return Variant::fromInt32(number);
    }
    if (kind == u"boolean") {
        if (data.text != u"true" && data.text != u"false") {
            problem = u"\"" + data.text + u"\" is neither true nor false";
        }
        return Variant::fromBool(data.text == u"true");
    }
    if (kind == u"error") {
        const uint code = data.text.startsWith(u"0x") ? data.text.mid(2).toUInt(&ok, 16) : 0;
        if (!ok) {
            problem = u"\"" + data.text + u"\" is not a result code like 0x80020004";
        }
        return Variant::fromError(static_cast<HRESULT>(code));
    }
    problem = QStringLiteral("unknown entry %1").arg(kind);
    return {};
}

}  // namespace

const ControlDescription* WindowDescription::findControl(QStringView name) const {
    const auto found = std::find_if(controls.begin(), controls.end(), [&](const auto& control) {
        return QStringView(control.name).compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == controls.end() ? nullptr : &*found;
}

Outcome WindowDescription::toText(QByteArray& text) const {
    const auto invalid = [](const QString& why) {
        return Outcome::failure(E_INVALIDARG,
                                u"The window description cannot be written: " + why + u'.');
    };
    QString out = kHeader + u'\n';
    for (std::size_t index = 0; index < controls.size(); ++index) {
        const ControlDescription& control = controls[index];
        if (control.name.isEmpty()) {
            return invalid(QStringLiteral("a control has no name"));
        }
        if (findControl(control.name) != &control) {
            return invalid(u"two controls are named " + control.name);
        }
        if (!Registry::isValidKeyPath(control.progId) || control.progId.contains(u'\\')) {
            return invalid(u"the control " + control.name + u" has no valid ProgID");
        }
        out += u"control " + detail::quoted(control.name) + u' ' + detail::quoted(control.progId) +
               u'\n';
        for (const QString& name : control.properties.names()) {
            if (name.isEmpty()) {
                return invalid(u"a property of " + control.name + u" has no name");
            }
            const auto line = propertyLine(name, *control.properties.value(name));
            if (!line) {
                return invalid(u"the property " + name + u" of " + control.name +
                               u" holds a reference");
            }
            out += *line + u'\n';
        }
    }
    text = out.toUtf8();
    return Outcome::success();
}

Outcome WindowDescription::fromText(QByteArrayView text, const QString& source,
                                    WindowDescription& out) {
    const auto damaged = [&](qsizetype line, const QString& reason) {
        const QString where = line > 0 ? u" at line " + QString::number(line) : QString();
        return Outcome::failure(E_FAIL, u"The window description " + source + u" is damaged" +
                                            where + u": " + reason +
                                            u". Reinstall the program to restore it.");
    };
    const auto lines = detail::decodeLines(text);
    if (!lines) {
        return damaged(0, QStringLiteral("it is not UTF-8 text"));
    }
    if (lines->isEmpty() || lines->front() != kHeader) {
        return damaged(1, u"the first line is not \"" + kHeader + u'"');
    }
    WindowDescription description;
    for (qsizetype index = 1; index < lines->size(); ++index) {
        const qsizetype lineNumber = index + 1;
        const QString trimmed = (*lines)[index].trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            continue;
        }
        QString problem;
        const auto tokens = detail::splitTokens(trimmed, problem);
        if (!tokens) {
            return damaged(lineNumber, problem);
        }
        const detail::Token& kind = tokens->front();
        if (kind.quoted) {
            return damaged(lineNumber, QStringLiteral("a line must start with a word"));
        }
        if (kind.text == u"control") {
            if (tokens->size() != 3 || !(*tokens)[1].quoted || !(*tokens)[2].quoted) {
                return damaged(lineNumber,
                               QStringLiteral("a control is: control \"name\" \"ProgID\""));
            }
            ControlDescription control{(*tokens)[1].text, (*tokens)[2].text, {}};
            if (control.name.isEmpty()) {
                return damaged(lineNumber, QStringLiteral("a control without a name"));
            }
            if (description.findControl(control.name) != nullptr) {
                return damaged(lineNumber, u"a second control named " + control.name);
            }
            if (!Registry::isValidKeyPath(control.progId) || control.progId.contains(u'\\')) {
                return damaged(lineNumber, u"\"" + control.progId + u"\" is not a ProgID");
            }
            description.controls.push_back(std::move(control));
            continue;
        }
        if (tokens->size() < 2 || !(*tokens)[1].quoted) {
            return damaged(lineNumber, u"unknown entry " + kind.text);
        }
        const Variant value = parseValue(kind.text, *tokens, problem);
        if (!problem.isEmpty()) {
            return damaged(lineNumber, problem);
        }
        if (description.controls.empty()) {
            return damaged(lineNumber, QStringLiteral("a property before the first control"));
        }
        const QString& name = (*tokens)[1].text;
        PropertyBag& properties = description.controls.back().properties;
        if (name.isEmpty()) {
            return damaged(lineNumber, QStringLiteral("a property without a name"));
        }
        if (properties.contains(name)) {
            return damaged(lineNumber, u"the property " + name + u" appears twice");
        }
        properties.write(name, value);
    }
    out = std::move(description);
    return Outcome::success();
}

Outcome WindowDescription::load(const QString& path, WindowDescription& out) {
    QByteArray bytes;
    if (const auto error = platform::readWholeFile(path, bytes)) {
        const HRESULT code =
            error == std::errc::no_such_file_or_directory ? CTL_E_PATHNOTFOUND : E_FAIL;
        return Outcome::failure(code, u"The window description " + path + u" cannot be read: " +
                                          QString::fromLocal8Bit(error.message()) + u'.');
    }
    return fromText(bytes, path, out);
}

Outcome WindowDescription::save(const QString& path) const {
    QByteArray text;
    if (Outcome written = toText(text); written.failed()) {
        return written;
    }
    if (const auto error = platform::replaceFile(path, text)) {
        return Outcome::failure(E_FAIL, u"The window description " + path +
                                            u" cannot be written: " +
                                            QString::fromLocal8Bit(error.message()) + u'.');
    }
    return Outcome::success();
}

}  // namespace kob::com
