#pragma once
// The registry: a small persistent tree of keys holding named values, laid
// out as the system's class registration (see docs/registry-format.md):
//
//   CLSID\{…}\InprocServer32   default value: the library's absolute POSIX path
//   <ProgID>\CLSID             default value: "{…}"
//   TypeLib\{…}\2.0\0\linux64  default value: the type library's path
//   Interface\{…}\TypeLib      default value: "{…}"
//
// A key path names keys from the root separated by "\"; the empty path is the
// root. Key and value names are matched ignoring case and keep the case they
// were created with. The value with the empty name is the key's default value.
// Values are strings or unsigned 32-bit numbers.
//
// The whole registry is one JSON file, read whole and replaced whole in one
// step (a temporary file beside it, flushed, then renamed over it), so a
// reader sees the registry before or after a change, never half of one.
//
// There are two such files, two layers: the user's own, and a machine-wide
// one that an installed package writes for everyone. Lookups see both
// merged, the user's values winning (loadRegistry()); a change goes to one
// layer (updateRegistry()).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "com_export.h"
#include "outcome.h"

namespace kob::com {

using RegistryValue = std::variant<QString, std::uint32_t>;

enum class RegistryLayer {
    User,     // the user's own registrations
    Machine,  // registrations for every user of the machine
};

class KOB_COM_EXPORT Registry {
public:
    // The registry file of this process, an absolute POSIX path: the
    // environment variable KOB_DELV_REGISTRY (a relative one taken from the
    // working folder), else $XDG_CONFIG_HOME/kob-delv/registry, else
    // $HOME/.config/kob-delv/registry. REGDB_E_READREGDB when none of these
    // is set.
    static Outcome defaultFile(QByteArray& posixPath);
    // The machine-wide registry file, an absolute POSIX path: the environment
    // variable KOB_DELV_MACHINE_REGISTRY (a relative one taken from the
    // working folder), else /var/lib/kob-delv/registry.
    static QByteArray machineFile();
    // The file of a layer: defaultFile() or machineFile().
    static Outcome fileOf(RegistryLayer layer, QByteArray& posixPath);

    // Reads a registry file; a file that does not exist is an empty registry.
    // A file that cannot be read or is damaged gives REGDB_E_READREGDB and a
    // message naming the file, the place (line and column, or key) and what
    // to do.
    static Outcome load(const QByteArray& posixPath, Registry& out);
    // Replaces the file with this registry in one step, creating its folder
    // (and the folders above) where missing. REGDB_E_WRITEREGDB on failure,
    // the file then unchanged.
    Outcome save(const QByteArray& posixPath) const;
    // The same, adding each folder it made to `createdFolders`.
    Outcome save(const QByteArray& posixPath, std::vector<QByteArray>& createdFolders) const;

    // The file's text (JSON, see docs/registry-format.md), and the registry a
    // text describes, in that format or the former one. `source` names the
    // text in messages.
    QByteArray toText() const;
    static Outcome fromText(QByteArrayView text, const QString& source, Registry& out);

    // Whether a path is made of valid key names: not empty, no "\", no
    // control characters, no blanks at either end.
    static bool isValidKeyPath(QStringView path);

    // Creates the key and any missing keys above it. False for an invalid path.
    bool createKey(QStringView path);
    bool keyExists(QStringView path) const;
    // Removes the key with all its subkeys and values; false when it does not
    // exist. The root cannot be removed.
    bool deleteTree(QStringView path);
    // The names of a key's direct subkeys, in order ignoring case.
    QStringList subkeys(QStringView path) const;

    // Sets a value, creating the key where missing. False for an invalid path.
    bool setValue(QStringView keyPath, QStringView name, const RegistryValue& value);
    std::optional<RegistryValue> value(QStringView keyPath, QStringView name) const;
    // The value if it is a string.
    std::optional<QString> stringValue(QStringView keyPath, QStringView name) const;
    // False when there is no such value.
    bool deleteValue(QStringView keyPath, QStringView name);
    // The names of a key's values, in order ignoring case.
    QStringList valueNames(QStringView keyPath) const;

    // Adds the keys and values of `over`, its values replacing those of the
    // same name; keys and values only here stay. Names keep this registry's
    // spelling where both have them.
    void overlay(const Registry& over);
    bool isEmpty() const { return keys_.size() == 1; }

    // Same keys and values, names spelt alike.
    friend bool operator==(const Registry&, const Registry&) = default;

private:
    struct CaseLess {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };
    struct Key {
        std::map<QString, RegistryValue, CaseLess> values;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Every key by its full path; the root is the empty path.
    std::map<QString, Key, CaseLess> keys_{{QString(), Key{}}};
};

// One change of the registry file: loads it, lets `change` modify the
// registry and saves it when `change` succeeds. The file stays as it was when
// loading or the change fails. The last of two processes changing the file at
// the same moment wins.
KOB_COM_EXPORT Outcome updateRegistry(const QByteArray& posixPath,
                                      const std::function<Outcome(Registry&)>& change);
// The same on the file of a layer (Registry::fileOf()). The machine-wide file
// and the folders made for it are left readable by everyone (0644, 0755),
// and a change that leaves it empty deletes it.
KOB_COM_EXPORT Outcome updateRegistry(RegistryLayer layer,
                                      const std::function<Outcome(Registry&)>& change);
// The same on the user's registry file.
KOB_COM_EXPORT Outcome updateRegistry(const std::function<Outcome(Registry&)>& change);

// What lookups see: the machine-wide registry with the user's merged over it
// (Registry::overlay()), so that a user's registration wins. Either file
// missing counts as empty (and so does the user's when Registry::defaultFile()
// finds none); either damaged or unreadable fails the load.
// `description`, when given, names the files for messages.
KOB_COM_EXPORT Outcome loadRegistry(Registry& out, QString* description = nullptr);

}  // namespace kob::com
