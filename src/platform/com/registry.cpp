/*
 * Keeps a registry as a map from backslash-separated key paths to named values, each a string or
 * an unsigned 32-bit number, with names matched regardless of case, and stores it as a JSON object
 * holding a format marker and a "keys" object. load reads the whole file, treating a missing file
 * as an empty registry; fromText checks every key and value before accepting any; save creates
 * missing folders and then replaces the file. updateRegistry loads a layer, applies a change and
 * writes back only if the change succeeded, and loadRegistry lays the user file over the
 * machine-wide one.
 */
#include "registry.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdint>
#include <set>
#include <system_error>

#include "json_place.h"
#include "platform/file_backend.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "registry_former_text.h"

namespace kob::com {
namespace {

// The "format" field must equal this marker exactly; other text is rejected unless it starts with
// the older header.
const QString kFormat = QStringLiteral("KOB-DELV-REGISTRY 2");
// A registry holds a few keys per component; anything near this size is no
// registry, and reading it whole would only cost memory.
constexpr std::uint64_t kMaxRegistryFileSize = 16 * 1024 * 1024;

// decodeName turns file name bytes back into text for messages, the inverse of QFile::encodeName.
QString display(const QByteArray& posixPath) {
    return QFile::decodeName(posixPath);
}

QString describeError(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message());
}

bool isValidKeyName(QStringView name) {
    // A key name must be non-empty, without whitespace at either end, without a backslash (the
    // separator) and without control characters or DEL: "CLSID" passes, " CLSID" fails.
    if (name.isEmpty() || name.front().isSpace() || name.back().isSpace()) {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

bool startsWithIgnoringCase(QStringView text, QStringView prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// Creates the folder and the folders above it where missing, adding each one
// made to `created`.
std::error_code createFolders(const QByteArray& posixFolder, std::vector<QByteArray>& created) {
    // An empty folder or one that already exists ends the recursion, so only missing ancestors are
    // made.
    if (posixFolder.isEmpty() || platform::folderExists(platform::pathFromPosix(posixFolder))) {
        return {};
    }
    const qsizetype slash = posixFolder.lastIndexOf('/');
    // The parent is made first; slash 0 means the parent is the root folder, which needs no
    // making.
    if (slash > 0) {
        if (const auto error = createFolders(posixFolder.left(slash), created)) {
            return error;
        }
    }
    const auto error = platform::createFolder(platform::pathFromPosix(posixFolder));
    // Only folders this call actually made are recorded, so a caller can set their permissions.
    if (!error) {
        created.push_back(posixFolder);
    }
    // A folder made by someone else between the check and the creation is not an error.
    return error == std::errc::file_exists ? std::error_code{} : error;
}

// An absolute path from an environment value, a relative one taken from the
// working folder.
QByteArray absoluteFromEnvironment(const QByteArray& value) {
    // For example, "reg" with a working folder of /home/u gives /home/u/reg.
    return value.startsWith('/') ? value
                                 : platform::system().source().workingDirectory() + '/' + value;
}

}  // namespace

// ---- Location -----------------------------------------------------------------

Outcome Registry::defaultFile(QByteArray& posixPath) {
    // The choices in order: the named registry variable when non-empty, then the config-home
    // folder when absolute, then HOME when absolute.
    const platform::SystemSource& source = platform::system().source();
    if (const auto named = source.environment("KOB_DELV_REGISTRY"); named && !named->isEmpty()) {
        posixPath = absoluteFromEnvironment(*named);
        return Outcome::success();
    }
    // A relative XDG_CONFIG_HOME is to be ignored, as if it were not set.
    if (const auto config = source.environment("XDG_CONFIG_HOME");
        config && config->startsWith('/')) {
        posixPath = *config + "/kob-delv/registry";
        return Outcome::success();
    }
    // A relative HOME is ignored just as a relative config home is.
    if (const auto home = source.environment("HOME"); home && home->startsWith('/')) {
        posixPath = *home + "/.config/kob-delv/registry";
        return Outcome::success();
    }
    return Outcome::failure(REGDB_E_READREGDB,
                            QStringLiteral("The registry file cannot be found: neither "
                                           "KOB_DELV_REGISTRY, XDG_CONFIG_HOME nor HOME is set. "
                                           "Set KOB_DELV_REGISTRY to the registry file's path."));
}

QByteArray Registry::machineFile() {
    const auto named = platform::system().source().environment("KOB_DELV_MACHINE_REGISTRY");
    // An empty variable counts as unset and gives the fixed system path.
    return named && !named->isEmpty() ? absoluteFromEnvironment(*named)
                                      : QByteArrayLiteral("/var/lib/kob-delv/registry");
}

Outcome Registry::fileOf(RegistryLayer layer, QByteArray& posixPath) {
    // The machine file always has a path; the user file may not, when defaultFile fails.
    if (layer == RegistryLayer::Machine) {
        posixPath = machineFile();
        return Outcome::success();
    }
    return defaultFile(posixPath);
}

// ---- File -----------------------------------------------------------------------

Outcome Registry::load(const QByteArray& posixPath, Registry& out) {
    QByteArray bytes;
    // The size cap makes an oversized file fail with an error rather than being read into memory.
    if (const auto error = platform::readWholeFile(platform::pathFromPosix(posixPath), bytes,
                                                   kMaxRegistryFileSize)) {
        // A registry never written yet is simply empty.
        if (error == std::errc::no_such_file_or_directory) {
            out = Registry();
            return Outcome::success();
        }
        return Outcome::failure(REGDB_E_READREGDB, u"The registry file " + display(posixPath) +
                                                       u" cannot be read: " + describeError(error) +
                                                       u'.');
    }
    // The display name of the file is the source named in every message fromText gives.
    return fromText(bytes, display(posixPath), out);
}

Outcome Registry::save(const QByteArray& posixPath) const {
    std::vector<QByteArray> created;
    return save(posixPath, created);
}

Outcome Registry::save(const QByteArray& posixPath, std::vector<QByteArray>& createdFolders) const {
    // The folder is everything before the last slash: "/a/b/registry" gives "/a/b".
    const qsizetype slash = posixPath.lastIndexOf('/');
    // Folders come first so the replacement has somewhere to go; createdFolders lists only the
    // ones newly made.
    std::error_code error = createFolders(posixPath.left(slash), createdFolders);
    if (!error) {
        error = platform::replaceFile(platform::pathFromPosix(posixPath), toText());
    }
    if (error) {
        return Outcome::failure(REGDB_E_WRITEREGDB, u"The registry file " + display(posixPath) +
                                                        u" cannot be written: " +
                                                        describeError(error) + u'.');
    }
    return Outcome::success();
}

QByteArray Registry::toText() const {
    QJsonObject keys;
    for (const auto& [path, key] : keys_) {
        // The root key holds no values, so leaving it out loses nothing.
        if (path.isEmpty()) {
            continue;  // the root holds no values and is always there
        }
        QJsonObject values;
        for (const auto& [name, value] : key.values) {
            if (const auto* string = std::get_if<QString>(&value)) {
                values.insert(name, *string);
            } else {
                // Written as a 64-bit integer so numbers above 2147483647 keep their value in the
                // JSON.
                values.insert(name, static_cast<qint64>(std::get<std::uint32_t>(value)));
            }
        }
        keys.insert(path, values);
    }
    return QJsonDocument(
               QJsonObject{{QStringLiteral("format"), kFormat}, {QStringLiteral("keys"), keys}})
        .toJson(QJsonDocument::Indented);
}

Outcome Registry::fromText(QByteArrayView text, const QString& source, Registry& out) {
    // Whitespace-only text counts as empty.
    if (text.trimmed().isEmpty()) {
        out = Registry();
        return Outcome::success();  // an empty file is an empty registry
    }
    // Text in the older format is handed to its own reader.
    if (text.startsWith(detail::kFormerRegistryHeader)) {
        return detail::readFormerRegistryText(text, source, out);
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser's byte offset becomes a line and column for the message.
        return detail::damagedRegistry(source, detail::jsonPlace(text, error.offset),
                                       error.errorString());
    }
    // A document that is not an object gives an empty object here, which then fails the format
    // check.
    const QJsonObject root = document.object();
    if (root.value(u"format") != kFormat || !root.value(u"keys").isObject()) {
        return detail::damagedRegistry(
            source, QStringLiteral("at its start"),
            u"it is not {\"format\": \"" + kFormat + u"\", \"keys\": {...}}");
    }
    Registry registry;
    // JSON keys are unique only when spelt exactly alike; two that differ only in case would be
    // one registry key, and this set catches them.
    std::set<QString, CaseLess> listed;
    const QJsonObject keys = root.value(u"keys").toObject();
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        const QString where = u"at the key \"" + key.key() + u'"';
        const auto damaged = [&](const QString& reason) {
            return detail::damagedRegistry(source, where, reason);
        };
        // Checked first so the createKey below cannot silently refuse the key.
        if (!isValidKeyPath(key.key())) {
            return damaged(QStringLiteral("it is not a key path"));
        }
        if (!listed.insert(key.key()).second) {
            return damaged(QStringLiteral("the key is listed twice, spelt in different cases"));
        }
        if (!key->isObject()) {
            return damaged(QStringLiteral("a key's values are an object {\"name\": value, ...}"));
        }
        // createKey also makes missing ancestors, and a key listed with no values still exists
        // afterwards.
        registry.createKey(key.key());
        const QJsonObject values = key->toObject();
        for (auto value = values.begin(); value != values.end(); ++value) {
            // The lookup ignores case, so "Path" and "path" under one key are caught here.
            if (registry.value(key.key(), value.key())) {
                return damaged(u"the value \"" + value.key() +
                               u"\" appears twice, spelt in different cases");
            }
            // toInteger gives -1 for a fraction or a non-number, so 1.5, -1 and 4294967296 all
            // fail the range test below.
            const qint64 number = value->toInteger(-1);  // whole numbers only
            if (value->isString()) {
                registry.setValue(key.key(), value.key(), value->toString());
            } else if (value->isDouble() && number >= 0 && number <= 0xFFFFFFFF) {
                registry.setValue(key.key(), value.key(), static_cast<std::uint32_t>(number));
            } else {
                return damaged(u"the value \"" + value.key() +
                               u"\" is neither a string nor a number from 0 to 4294967295");
            }
        }
    }
    // out is assigned only on success, so a damaged text leaves the caller's registry untouched.
    out = std::move(registry);
    return Outcome::success();
}

// ---- Keys and values -------------------------------------------------------------

bool Registry::isValidKeyPath(QStringView path) {
    // The empty path means the root to other methods but is not a valid key path.
    if (path.isEmpty()) {
        return false;
    }
    // Splitting keeps empty parts, so a doubled, leading or trailing backslash yields an empty
    // name, which fails.
    for (const QStringView name : path.tokenize(u'\\')) {
        if (!isValidKeyName(name)) {
            return false;
        }
    }
    return true;
}

bool Registry::createKey(QStringView path) {
    if (path.isEmpty()) {
        return true;  // the root
    }
    if (!isValidKeyPath(path)) {
        return false;
    }
    QString stored;  // the path as spelt by the keys that exist
    // Each level reuses the spelling of an existing key: with "Software\Foo" present, creating
    // "SOFTWARE\foo\Bar" adds "Software\Foo\Bar".
    for (const QStringView name : path.tokenize(u'\\')) {
        const QString next = stored.isEmpty() ? name.toString() : stored + u'\\' + name;
        const auto found = keys_.find(QStringView(next));
        if (found == keys_.end()) {
            stored = keys_.emplace(next, Key{}).first->first;
        } else {
            stored = found->first;
        }
    }
    return true;
}

bool Registry::keyExists(QStringView path) const {
    return keys_.contains(path);
}

bool Registry::deleteTree(QStringView path) {
    const auto found = keys_.find(path);
    // The root cannot be deleted.
    if (path.isEmpty() || found == keys_.end()) {
        return false;
    }
    // The trailing backslash keeps "AB" from being taken for a child of "A".
    const QString below = found->first + u'\\';
    keys_.erase(found);
    // Keys below it follow one another, though not always right after it
    // ("A.B" sorts between "A" and "A\B").
    auto it = keys_.lower_bound(QStringView(below));
    while (it != keys_.end() && startsWithIgnoringCase(it->first, below)) {
        it = keys_.erase(it);
    }
    return true;
}

QStringList Registry::subkeys(QStringView path) const {
    const auto found = keys_.find(path);
    if (found == keys_.end()) {
        return {};
    }
    // For the root every key starts with the empty prefix, and names without a backslash are the
    // top-level keys.
    const QString below = path.isEmpty() ? QString() : found->first + u'\\';
    QStringList names;
    for (auto it = keys_.lower_bound(QStringView(below));
         it != keys_.end() && startsWithIgnoringCase(it->first, below); ++it) {
        const QStringView rest = QStringView(it->first).mid(below.size());
        // Only direct children count; an empty rest is the key itself and a rest with a backslash
        // is deeper.
        if (!rest.isEmpty() && !rest.contains(u'\\')) {
            names.append(rest.toString());
        }
    }
    return names;
}

bool Registry::setValue(QStringView keyPath, QStringView name, const RegistryValue& value) {
    // The root holds no values; a missing key is created, with its ancestors, before the value is
    // set.
    if (keyPath.isEmpty() || !createKey(keyPath)) {
        return false;
    }
    // The key exists after createKey, so this find cannot miss.
    auto& values = keys_.find(keyPath)->second.values;
    if (const auto found = values.find(name); found != values.end()) {
        // Replacing a value keeps the name's first spelling.
        found->second = value;
    } else {
        values.emplace(name.toString(), value);
    }
    return true;
}

std::optional<RegistryValue> Registry::value(QStringView keyPath, QStringView name) const {
    const auto key = keys_.find(keyPath);
    if (key == keys_.end()) {
        return std::nullopt;
    }
    const auto found = key->second.values.find(name);
    if (found == key->second.values.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<QString> Registry::stringValue(QStringView keyPath, QStringView name) const {
    const auto found = value(keyPath, name);
    // A number stored under the name gives nothing, as a missing value does.
    if (!found || !std::holds_alternative<QString>(*found)) {
        return std::nullopt;
    }
    return std::get<QString>(*found);
}

bool Registry::deleteValue(QStringView keyPath, QStringView name) {
    const auto key = keys_.find(keyPath);
    if (key == keys_.end()) {
        return false;
    }
    const auto found = key->second.values.find(name);
    if (found == key->second.values.end()) {
        return false;
    }
    key->second.values.erase(found);
    return true;
}

QStringList Registry::valueNames(QStringView keyPath) const {
    QStringList names;
    if (const auto key = keys_.find(keyPath); key != keys_.end()) {
        for (const auto& entry : key->second.values) {
            names.append(entry.first);
        }
    }
    return names;
}

// Values in `over` replace same-named values here; keys and values only here stay as they are.
void Registry::overlay(const Registry& over) {
    for (const auto& [path, key] : over.keys_) {
        createKey(path);
        for (const auto& [name, value] : key.values) {
            setValue(path, name, value);
        }
    }
}

// ---- Changes ----------------------------------------------------------------------

Outcome updateRegistry(const QByteArray& posixPath,
                       const std::function<Outcome(Registry&)>& change) {
    Registry registry;
    // A missing user file loads as an empty registry, so the first change creates it.
    if (Outcome loaded = Registry::load(posixPath, registry); loaded.failed()) {
        return loaded;
    }
    Outcome changed = change(registry);
    // A failed change writes nothing; the file keeps its earlier content.
    if (changed.failed()) {
        return changed;
    }
    if (Outcome saved = registry.save(posixPath); saved.failed()) {
        return saved;
    }
    // The change's own outcome is returned, so a success code other than S_OK reaches the caller.
    return changed;
}

Outcome updateRegistry(RegistryLayer layer, const std::function<Outcome(Registry&)>& change) {
    QByteArray path;
    if (Outcome located = Registry::fileOf(layer, path); located.failed()) {
        return located;
    }
    // The user layer needs no permission handling and takes the plain path.
    if (layer == RegistryLayer::User) {
        return updateRegistry(path, change);
    }
    Registry registry;
    if (Outcome loaded = Registry::load(path, registry); loaded.failed()) {
        return loaded;
    }
    Outcome changed = change(registry);
    if (changed.failed()) {
        return changed;
    }
    platform::FileBackend& files = platform::system().files();
    if (registry.isEmpty()) {
        // Nothing left for anyone: a removed package leaves no file behind.
        const auto error = platform::deleteFile(platform::pathFromPosix(path));
        // A file already gone is the wanted result, not an error.
        if (error && error != std::errc::no_such_file_or_directory) {
            return Outcome::failure(REGDB_E_WRITEREGDB, u"The registry file " + display(path) +
                                                            u" cannot be deleted: " +
                                                            describeError(error) + u'.');
        }
        return changed;
    }
    std::vector<QByteArray> created;
    if (Outcome saved = registry.save(path, created); saved.failed()) {
        return saved;
    }
    // Every user reads this file, whatever the writer's umask.
    std::error_code error = files.setMode(path, 0644);
    // Only folders this save made get 0755; folders that already existed are left alone, and after
    // the first error no further mode is set.
    for (const QByteArray& folder : created) {
        if (!error) {
            error = files.setMode(folder, 0755);
        }
    }
    if (error) {
        return Outcome::failure(REGDB_E_WRITEREGDB, u"The registry file " + display(path) +
                                                        u" cannot be made readable for everyone: " +
                                                        describeError(error) + u'.');
    }
    return changed;
}

Outcome updateRegistry(const std::function<Outcome(Registry&)>& change) {
    return updateRegistry(RegistryLayer::User, change);
}

Outcome loadRegistry(Registry& out, QString* description) {
    const QByteArray machineFile = Registry::machineFile();
    Registry merged;
    // A machine file that cannot be read fails the whole load; a missing one is just empty.
    if (Outcome loaded = Registry::load(machineFile, merged); loaded.failed()) {
        return loaded;
    }
    QString names = display(machineFile) + u" (machine-wide)";
    // A process without a home (a system service, say) still sees the machine's registrations.
    if (QByteArray userFile; Registry::defaultFile(userFile).succeeded()) {
        Registry user;
        if (Outcome loaded = Registry::load(userFile, user); loaded.failed()) {
            return loaded;
        }
        // User registrations take precedence over machine-wide ones under the same key and value
        // name.
        merged.overlay(user);
        names =
            display(userFile) + u" (with the machine-wide registry " + display(machineFile) + u')';
    }
    // The description is optional; pass null to skip it.
    if (description != nullptr) {
        *description = names;
    }
    out = std::move(merged);
    return Outcome::success();
}

}  // namespace kob::com
