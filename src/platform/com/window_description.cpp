/*
 * Converts a window description to and from its JSON text, and reads or writes it as a file.
 * toText checks the same rules that fromText enforces, so anything it writes can be read back.
 * Those rules are: every control is named, and no two names match ignoring case; each ProgID is a
 * single key name; every property is named and of a kind the format stores. fromText stops at the
 * first fault and names the control and property by their 1-based positions. load and save wrap
 * these two with reading the whole file and replacing it.
 */
#include "window_description.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <limits>
#include <system_error>

#include "json_place.h"
#include "platform/files.h"
#include "registry.h"

namespace kob::com {
namespace {

// The "format" member that every text must carry exactly. fromText reports any text whose format
// differs, even only in its number, as damaged at its start.
const QString kFormat = QStringLiteral("KOB-DELV-WINDOW 2");

// A JSON value as it is written, for messages.
QString jsonText(const QJsonValue& value) {
    // QJsonDocument holds only an array or an object, so the value is wrapped in a one-element
    // array and the brackets are cut off. The string abc becomes ["abc"] and then "abc" with its
    // quotes; the number 5 becomes 5.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.sliced(1, array.size() - 2));
}

// A property as the file holds it: [name, type] or [name, type, value];
// nothing for a value the format does not hold.
std::optional<QJsonArray> propertyEntry(const QString& name, const Variant& value) {
    // Builds the three-element form, used for every type except empty, which has no value slot.
    const auto entry = [&](QString type, QJsonValue data) {
        return QJsonArray{name, std::move(type), std::move(data)};
    };
    if (value.isEmpty()) {
        return QJsonArray{name, QStringLiteral("empty")};
    }
    // Integer is tested before long, and the first accessor that answers decides the type name. On
    // reading, the type name alone picks fromInt16 or fromInt32.
    if (const auto number = value.int16()) {
        return entry(QStringLiteral("integer"), *number);
    }
    if (const auto number = value.int32()) {
        return entry(QStringLiteral("long"), *number);
    }
    if (const auto flag = value.boolean()) {
        return entry(QStringLiteral("boolean"), *flag);
    }
    if (const auto text = value.string()) {
        return entry(QStringLiteral("string"), *text);
    }
    // An error code is written as 0x followed by uppercase hex of the code read as unsigned, for
    // example "0x80020004", the form propertyValue parses back.
    if (const auto code = value.error()) {
        return entry(
            QStringLiteral("error"),
            QString(u"0x" + QString::number(static_cast<std::uint32_t>(*code), 16).toUpper()));
    }
    // Any other kind cannot be stored; toText reports it as a property that holds a reference.
    return std::nullopt;
}

// The value of a property entry; `problem` says what is wrong, empty when nothing.
Variant propertyValue(const QJsonArray& entry, QString& problem) {
    // The caller has already checked that the entry has at least two elements and that the first
    // two are strings.
    const QString type = entry.at(1).toString();
    if (type == u"empty") {
        if (entry.size() != 2) {
            problem = QStringLiteral("an empty property is [\"name\", \"empty\"]");
        }
        return {};
    }
    // Every type other than empty needs exactly one value after the type. For a long the message
    // reads: a long property is ["name", "long", value].
    if (entry.size() != 3) {
        problem = u"a " + type + u" property is [\"name\", \"" + type + u"\", value]";
        return {};
    }
    const QJsonValue data = entry.at(2);
    if (type == u"string") {
        if (!data.isString()) {
            problem = jsonText(data) + u" is not a string";
        }
        // Returned even when the data was not a string; the caller drops it because `problem` is
        // set.
        return Variant::fromString(data.toString());
    }
    if (type == u"integer" || type == u"long") {
        const bool wide = type == u"long";
        const qint64 low = wide ? std::numeric_limits<qint32>::min() : -32768;
        const qint64 high = wide ? std::numeric_limits<qint32>::max() : 32767;
        // toInteger gives its default for a fraction, a non-number or a number out of 64-bit
        // range. Since that default, high + 1, lies outside the range, 1.5 fails the test below.
        // So does 40000 as an integer, which exceeds 32767.
        const qint64 number = data.toInteger(high + 1);  // whole numbers only
        if (!data.isDouble() || number < low || number > high) {
            problem = jsonText(data) + u" is not an integer from " + QString::number(low) +
                      u" to " + QString::number(high);
            return {};
        }
        // The range check above makes both narrowing casts exact.
        return wide ? Variant::fromInt32(static_cast<qint32>(number))
                    : Variant::fromInt16(static_cast<qint16>(number));
    }
    if (type == u"boolean") {
        if (!data.isBool()) {
            problem = jsonText(data) + u" is neither true nor false";
        }
        return Variant::fromBool(data.toBool());
    }
    if (type == u"error") {
        bool ok = false;
        const QString text = data.toString();
        // Only "0x" followed by hex digits parses; "0x80020004" gives 0x80020004, which is
        // reinterpreted as the HRESULT. Without the prefix, ok stays false and the code is 0.
        const uint code = text.startsWith(u"0x") ? text.sliced(2).toUInt(&ok, 16) : 0;
        if (!ok) {
            problem = jsonText(data) + u" is not a result code like \"0x80020004\"";
        }
        return Variant::fromError(static_cast<HRESULT>(code));
    }
    // jsonText keeps the quotes, so a type of date is reported as unknown type "date".
    problem = u"unknown type " + jsonText(entry.at(1));
    return {};
}

// A ProgID is a single registry key name: it is valid as a key path but has no backslash that
// would make it a path of several keys.
bool isProgId(const QString& text) {
    return Registry::isValidKeyPath(text) && !text.contains(u'\\');
}

}  // namespace

// A linear, case-insensitive search in which the first match wins. toText relies on this
// first-match rule to detect a repeated name.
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
    QJsonArray controlArray;
    for (const ControlDescription& control : controls) {
        if (control.name.isEmpty()) {
            return invalid(QStringLiteral("a control has no name"));
        }
        // findControl returns the first control with this name in any letter case. For "FERRET1"
        // listed after "Ferret1", it gives the earlier control's address, so the repeat is caught.
        if (findControl(control.name) != &control) {
            return invalid(u"two controls are named " + control.name);
        }
        if (!isProgId(control.progId)) {
            return invalid(u"the control " + control.name + u" has no valid ProgID");
        }
        QJsonArray properties;
        // Properties are written in the order names() gives them, each as a JSON array.
        for (const QString& name : control.properties.names()) {
            if (name.isEmpty()) {
                return invalid(u"a property of " + control.name + u" has no name");
            }
            const auto entry = propertyEntry(name, *control.properties.value(name));
            // Only a kind that propertyEntry cannot store ends up here.
            if (!entry) {
                return invalid(u"the property " + name + u" of " + control.name +
                               u" holds a reference");
            }
            properties.append(*entry);
        }
        controlArray.append(QJsonObject{{QStringLiteral("name"), control.name},
                                        {QStringLiteral("progId"), control.progId},
                                        {QStringLiteral("properties"), properties}});
    }
    // The controls keep their vector order, which fromText restores.
    text = QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat},
                                     {QStringLiteral("controls"), controlArray}})
               .toJson(QJsonDocument::Indented);
    return Outcome::success();
}

Outcome WindowDescription::fromText(QByteArrayView text, const QString& source,
                                    WindowDescription& out) {
    // Every failure below goes through this, giving E_FAIL and a message that names the source,
    // the place and the reason.
    const auto damaged = [&](const QString& where, const QString& reason) {
        return Outcome::failure(E_FAIL, u"The window description " + source + u" is damaged " +
                                            where + u": " + reason +
                                            u". Reinstall the program to restore it.");
    };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        // jsonPlace turns the byte offset of the parse error into the place named in the message.
        return damaged(detail::jsonPlace(text, error.offset), error.errorString());
    }
    // A document whose top level is an array gives an empty object here, which then fails the
    // format test.
    const QJsonObject root = document.object();
    if (root.value(u"format") != kFormat || !root.value(u"controls").isArray()) {
        return damaged(QStringLiteral("at its start"),
                       u"it is not {\"format\": \"" + kFormat + u"\", \"controls\": [...]}");
    }
    // Controls are gathered in a local description, so `out` stays as it was whenever a check
    // fails.
    WindowDescription description;
    const QJsonArray controlArray = root.value(u"controls").toArray();
    for (qsizetype index = 0; index < controlArray.size(); ++index) {
        const QJsonObject object = controlArray.at(index).toObject();
        // The properties member may be absent: undefined turns into an empty array below, so a
        // control without properties needs no member.
        const QJsonValue properties = object.value(u"properties");
        // Positions in messages count from 1; the control's name is added once it is known to be a
        // non-empty string.
        QString where = u"at control " + QString::number(index + 1);
        if (!object.value(u"name").isString() || !object.value(u"progId").isString() ||
            !(properties.isArray() || properties.isUndefined())) {
            return damaged(where, QStringLiteral("a control is {\"name\": \"...\", \"progId\": "
                                                 "\"...\", \"properties\": [...]}"));
        }
        ControlDescription control{
            object.value(u"name").toString(), object.value(u"progId").toString(), {}};
        if (control.name.isEmpty()) {
            return damaged(where, QStringLiteral("a control without a name"));
        }
        where += u" (" + control.name + u')';
        // Checked against the controls accepted so far, so of two names that differ only in case,
        // the later one is reported.
        if (description.findControl(control.name) != nullptr) {
            return damaged(where, u"a second control named " + control.name);
        }
        if (!isProgId(control.progId)) {
            return damaged(where, u"\"" + control.progId + u"\" is not a ProgID");
        }
        const QJsonArray entries = properties.toArray();
        for (qsizetype number = 0; number < entries.size(); ++number) {
            const QString place = where + u", property " + QString::number(number + 1);
            // An entry that is not an array becomes an empty array and so fails the size test.
            const QJsonArray entry = entries.at(number).toArray();
            if (entry.size() < 2 || !entry.at(0).isString() || !entry.at(1).isString()) {
                return damaged(place, QStringLiteral("a property is [\"name\", \"type\", value]"));
            }
            const QString name = entry.at(0).toString();
            if (name.isEmpty()) {
                return damaged(place, QStringLiteral("a property without a name"));
            }
            if (control.properties.contains(name)) {
                return damaged(place, u"the property " + name + u" appears twice");
            }
            // propertyValue returns a value even when it finds a problem, so the problem is tested
            // first and that value dropped.
            QString problem;
            const Variant value = propertyValue(entry, problem);
            if (!problem.isEmpty()) {
                return damaged(place, problem);
            }
            control.properties.write(name, value);
        }
        description.controls.push_back(std::move(control));
    }
    out = std::move(description);
    return Outcome::success();
}

Outcome WindowDescription::load(const QString& path, WindowDescription& out) {
    QByteArray bytes;
    // A missing file gets its own code, CTL_E_PATHNOTFOUND, apart from other read errors. The
    // system's message is converted from local 8-bit text.
    if (const auto error = platform::readWholeFile(path, bytes)) {
        const HRESULT code =
            error == std::errc::no_such_file_or_directory ? CTL_E_PATHNOTFOUND : E_FAIL;
        return Outcome::failure(code, u"The window description " + path + u" cannot be read: " +
                                          QString::fromLocal8Bit(error.message()) + u'.');
    }
    // The path names the text in fromText's messages.
    return fromText(bytes, path, out);
}

Outcome WindowDescription::save(const QString& path) const {
    QByteArray text;
    // The text is built and checked first, so an invalid description fails with E_INVALIDARG and
    // the file is never touched.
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
