/*
 * Checks `Registry`, an in-memory tree of backslash-separated key paths whose named values are
 * strings or unsigned 32-bit numbers, all matched ignoring case. It covers its JSON text form
 * "KOB-DELV-REGISTRY 2" and the line-based "KOB-DELV-REGISTRY 1" form it still reads, and how the
 * user and machine registry files are found from the environment. It also covers `loadRegistry`
 * and `updateRegistry`: the first merges the machine layer under the user's, and the second saves
 * only after the change callback succeeds. The environment and file system are reached through
 * `TestSystem`, whose fault injection drives the failure cases.
 */
#include "platform/com/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "support/test_system.h"

namespace kob::com {
namespace {

using kob::testing::Operation;
using kob::testing::TestSystem;

// A test system whose registry file is <root>/registry.
struct RegistryTest : ::testing::Test {
    TestSystem test;
    QByteArray file = test.posix("registry");
    // Points the user registry at `<root>/registry`; the machine registry at
    // `<root>/machine/registry` comes from `KOB_DELV_MACHINE_REGISTRY`, already in the test
    // environment.
    void SetUp() override { test.source().environmentValues["KOB_DELV_REGISTRY"] = file; }

    // A failed load is reported without stopping the test; the registry is returned as far as it
    // got.
    Registry loaded() {
        Registry registry;
        const Outcome outcome = loadRegistry(registry);
        EXPECT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
        return registry;
    }
};

TEST(Registry, KeysAndValuesAreFoundIgnoringCaseAndKeepTheirFirstSpelling) {
    Registry registry;
    // An empty name `{}` is the key's default value; setting it creates the key and every parent.
    ASSERT_TRUE(registry.setValue(u"CLSID\\{AB}\\InprocServer32", {}, u"/lib/x.so"_qs));
    // The later case-variant spellings find the same key and the same "ThreadingModel" value, so
    // the last write replaces "Both" with "Apartment" but keeps the first spellings.
    ASSERT_TRUE(registry.setValue(u"clsid\\{ab}\\inprocserver32", u"ThreadingModel", u"Both"_qs));
    ASSERT_TRUE(
        registry.setValue(u"CLSID\\{ab}\\INPROCSERVER32", u"threadingmodel", u"Apartment"_qs));

    EXPECT_EQ(registry.stringValue(u"Clsid\\{Ab}\\InProcServer32", {}), u"/lib/x.so"_qs);
    EXPECT_EQ(registry.stringValue(u"CLSID\\{AB}\\InprocServer32", u"THREADINGMODEL"),
              u"Apartment"_qs);
    EXPECT_EQ(registry.subkeys({}), QStringList{u"CLSID"_qs});
    EXPECT_EQ(registry.subkeys(u"clsid"), QStringList{u"{AB}"_qs});
    // The default value's empty name is listed like any other, ahead of the one added after it.
    EXPECT_EQ(registry.valueNames(u"CLSID\\{AB}\\InprocServer32"),
              (QStringList{QString(), u"ThreadingModel"_qs}));
}

TEST(Registry, ValuesAreStringsOrNumbers) {
    Registry registry;
    registry.setValue(u"Key", u"Text", u"7"_qs);
    // 4294967295 is the largest unsigned 32-bit value and must survive unchanged.
    registry.setValue(u"Key", u"Number", std::uint32_t{4294967295u});
    EXPECT_EQ(registry.value(u"Key", u"Number"), RegistryValue(std::uint32_t{4294967295u}));
    EXPECT_EQ(registry.value(u"Key", u"Text"), RegistryValue(u"7"_qs));
    // `stringValue` does not convert: a number value gives `nullopt`, just as a missing value or
    // key does.
    EXPECT_EQ(registry.stringValue(u"Key", u"Number"), std::nullopt);
    EXPECT_EQ(registry.value(u"Key", u"Missing"), std::nullopt);
    EXPECT_EQ(registry.value(u"Missing", {}), std::nullopt);
    // Deletion matches ignoring case and reports false once nothing is left to delete.
    EXPECT_TRUE(registry.deleteValue(u"KEY", u"text"));
    EXPECT_FALSE(registry.deleteValue(u"Key", u"Text"));
    EXPECT_EQ(registry.valueNames(u"Key"), QStringList{u"Number"_qs});
}

TEST(Registry, SubkeysAreTheDirectChildrenInOrderIgnoringCase) {
    Registry registry;
    // Inserted out of order and in mixed case. The key "A" keeps the spelling from its first,
    // implicit creation through "A\\c\\deep".
    for (const char16_t* path : {u"A\\c\\deep", u"A\\b", u"a\\B2", u"AB", u"A B\\x"}) {
        ASSERT_TRUE(registry.createKey(path));
    }
    // Children come back sorted ignoring case, so c, b, B2 are listed as b, B2, c.
    EXPECT_EQ(registry.subkeys(u"a"), (QStringList{u"b"_qs, u"B2"_qs, u"c"_qs}));
    // "AB" and "A B" are top-level keys, not children of "A"; a space sorts before a letter,
    // giving "A", "A B", "AB".
    EXPECT_EQ(registry.subkeys({}), (QStringList{u"A"_qs, u"A B"_qs, u"AB"_qs}));
    EXPECT_EQ(registry.subkeys(u"A\\C"), QStringList{u"deep"_qs});
    EXPECT_TRUE(registry.subkeys(u"Nowhere").isEmpty());
}

TEST(Registry, DeleteTreeRemovesTheKeyAndEverythingBelowItOnly) {
    Registry registry;
    registry.setValue(u"A\\B", {}, u"1"_qs);
    registry.setValue(u"A\\B\\C", {}, u"2"_qs);
    registry.setValue(u"A\\BC", {}, u"3"_qs);
    // Only "A\\B" and keys below it go; "A\\BC" shares the prefix but not the separator, so it
    // stays.
    EXPECT_TRUE(registry.deleteTree(u"a\\b"));
    EXPECT_FALSE(registry.keyExists(u"A\\B"));
    EXPECT_FALSE(registry.keyExists(u"A\\B\\C"));
    EXPECT_EQ(registry.stringValue(u"A\\BC", {}), u"3"_qs);
    EXPECT_FALSE(registry.deleteTree(u"A\\B"));
    // Deleting an already-deleted key or the root is refused.
    EXPECT_FALSE(registry.deleteTree({}));
}

TEST(Registry, InvalidKeyPathsAreRefused) {
    for (const QString& path :
         {u"A\\\\B"_qs, u"\\A"_qs, u"A\\"_qs, u" A"_qs, u"A\\B "_qs, u"A\u0001B"_qs, u"A\nB"_qs}) {
        Registry registry;
        EXPECT_FALSE(registry.createKey(path)) << path.toStdString();
        EXPECT_FALSE(registry.setValue(path, {}, u"x"_qs)) << path.toStdString();
        // A refused path must leave the registry equal to an empty one: no partial parents.
        EXPECT_EQ(registry, Registry()) << path.toStdString();
    }
    Registry registry;
    // The root has no values; a value always needs a key.
    EXPECT_FALSE(registry.setValue({}, u"AtTheRoot", u"x"_qs));
}

TEST(Registry, TextHoldsEveryKeyAndValueExactly) {
    Registry registry;
    registry.createKey(u"Empty\\Key");
    // Covers backslashes, quotes, newline, tab, a control character, non-ASCII and a character
    // outside the basic plane.
    registry.setValue(u"Texts", {}, u"C:\\ \"quoted\"\nline\ttab\u0001 caf\u00E9 \U0001F600"_qs);
    registry.setValue(u"Texts", u"name with \"quotes\" and \\", QString());
    registry.setValue(u"Numbers", u"Zero", std::uint32_t{0});
    registry.setValue(u"Numbers", u"Largest", std::uint32_t{4294967295u});
    // A lone high surrogate, not valid UTF-16, must still round-trip exactly.
    registry.setValue(u"Texts", u"lone", QString(QChar(0xD800)));

    Registry read;
    // The second argument is only the name used in error messages.
    const Outcome outcome = Registry::fromText(registry.toText(), u"test"_qs, read);
    ASSERT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
    EXPECT_EQ(read, registry);
}

TEST(Registry, TextIsTheDocumentedForm) {
    Registry registry;
    registry.setValue(u"Project1.Ferret\\CLSID", {}, u"{B0CDA48C-1EED-4567-8848-1B96C271913B}"_qs);
    registry.setValue(u"Project1.Ferret", u"Flags", std::uint32_t{3});
    registry.createKey(u"Project1.Ferret\\Control");
    // "format" comes first, then "keys", mapping each full key path to an object of its values.
    // The default value is written under "", numbers are JSON numbers, and a key with no values is
    // an empty object. Indentation is four spaces per level.
    EXPECT_EQ(registry.toText().toStdString(),
              "{\n"
              "    \"format\": \"KOB-DELV-REGISTRY 2\",\n"
              "    \"keys\": {\n"
              "        \"Project1.Ferret\": {\n"
              "            \"Flags\": 3\n"
              "        },\n"
              "        \"Project1.Ferret\\\\CLSID\": {\n"
              "            \"\": \"{B0CDA48C-1EED-4567-8848-1B96C271913B}\"\n"
              "        },\n"
              "        \"Project1.Ferret\\\\Control\": {\n"
              "        }\n"
              "    }\n"
              "}\n");
}

TEST(Registry, DamagedTextIsRefusedWithWhereItIs) {
    struct Case {
        QByteArray text;
        const char* says;
    };
    // A valid opening up to the "keys" object, so later failures are past the top-level checks.
    const QByteArray start = "{\"format\": \"KOB-DELV-REGISTRY 2\", \"keys\": {";
    // Syntax errors carry a one-based line and column: "{" ends at column 2. Binary data, invalid
    // UTF-8 and 5000 nested brackets count as damage. A wrong top-level shape, format number or
    // "keys" type fails "at its start". Key paths must be valid and unique ignoring case in every
    // part. Values must sit in an object, be unique ignoring case, and be a string or a whole
    // number from 0 to 4294967295.
    const Case cases[] = {
        {"{", "is damaged at line 1, column 2: "},
        {start + "\n  \"A\": {\"v\": tru}}}", "is damaged at line 2, column "},
        {"REGISTRY 1\n", "is damaged at line 1, column "},
        {"\x7F"
         "ELF\x02\x01\x01\xFF",
         "is damaged at line 1, column "},
        {start + "\"\xC3\x28\": {}}}", "is damaged at line 1"},
        {QByteArray(5000, '['), "is damaged at line 1"},
        {"[]", "at its start: it is not {\"format\""},
        {"{\"format\": \"KOB-DELV-REGISTRY 3\", \"keys\": {}}", "at its start"},
        {"{\"format\": \"KOB-DELV-REGISTRY 2\", \"keys\": []}", "at its start"},
        {start + "\"A\\\\\\\\B\": {}}}", "at the key \"A\\\\B\": it is not a key path"},
        {start + "\" A\": {}}}", "at the key \" A\": it is not a key path"},
        {start + "\"A\": {}, \"a\": {}}}", "at the key \"a\": the key is listed twice"},
        {start + "\"A\\\\b\": {}, \"a\\\\B\": {}}}", "the key is listed twice"},
        {start + "\"A\": []}}", "at the key \"A\": a key's values are an object"},
        {start + "\"A\": {\"v\": \"1\", \"V\": \"2\"}}}", "the value \"v\" appears twice"},
        {start + "\"A\": {\"v\": true}}}", "the value \"v\" is neither a string nor a number"},
        {start + "\"A\": {\"v\": -1}}}", "the value \"v\" is neither"},
        {start + "\"A\": {\"v\": 1.5}}}", "the value \"v\" is neither"},
        {start + "\"A\": {\"v\": 4294967296}}}", "the value \"v\" is neither"},
        {start + "\"A\": {\"v\": null}}}", "the value \"v\" is neither"},
        {start + "\"A\": {\"v\": [1]}}}", "the value \"v\" is neither"},
    };
    for (const Case& c : cases) {
        Registry read;
        // The target holds data beforehand so the test can require a failed read to leave it
        // exactly as it was.
        read.setValue(u"Untouched", {}, u"yes"_qs);
        const Registry before = read;
        const Outcome outcome = Registry::fromText(c.text, u"/x/registry"_qs, read);
        EXPECT_EQ(outcome.result, REGDB_E_READREGDB) << c.text.toStdString();
        EXPECT_TRUE(outcome.message.startsWith(u"The registry file /x/registry is damaged "))
            << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says)))
            << outcome.message.toStdString() << " / " << c.says;
        // Every damage message is expected to mention "regsvr".
        EXPECT_TRUE(outcome.message.contains(u"regsvr")) << outcome.message.toStdString();
        EXPECT_EQ(read, before) << c.text.toStdString();
    }
}

TEST(Registry, ValueNamesAndKeysMatchIgnoringCaseOnceRead) {
    Registry read;
    // Member order in the JSON does not matter. "a" is not a duplicate of "A\\B": the parent "A"
    // exists only implicitly, so "a" takes over that key and its first spelling "A".
    const Outcome outcome = Registry::fromText(
        "{\"keys\": {\"A\\\\B\": {\"Name\": 7}, \"a\": {\"\": \"x\"}},"
        " \"format\": \"KOB-DELV-REGISTRY 2\"}",
        u"t"_qs, read);
    ASSERT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
    EXPECT_EQ(read.value(u"a\\b", u"NAME"), RegistryValue(std::uint32_t{7}));
    EXPECT_EQ(read.stringValue(u"A", {}), u"x"_qs);
    EXPECT_EQ(read.subkeys({}), QStringList{u"A"_qs});
}

TEST(Registry, DamagedFormerTextIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    // In the former form the first line must be exactly "KOB-DELV-REGISTRY 1". A value needs a key
    // line before it. Each line is `key <path>`, `string "<name>" "<text>"` or `number "<name>"
    // <digits>`, with fields separated by whitespace. Numbers are unsigned, unquoted and at most
    // 4294967295, escapes are checked, value names are unique ignoring case, and the whole text
    // must be UTF-8. Errors name the line.
    const Case cases[] = {
        {"KOB-DELV-REGISTRY 10\n", "line 1: the first line"},
        {"KOB-DELV-REGISTRY 1\n  string \"\" \"x\"\n", "line 2: a value before the first key"},
        {"KOB-DELV-REGISTRY 1\nkey A\nbinary \"\" 00\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey A\nstring \"\" \"open\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey A\nstring \"\" \"\\q\"\n", "line 3: unknown escape \\q"},
        {"KOB-DELV-REGISTRY 1\nkey A\nstring \"\" \"\\u12\"\n", "line 3: \\u must be"},
        {"KOB-DELV-REGISTRY 1\nkey A\nstring \"\" bare\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey A\nstring \"x\"\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey A\nstring \"\" \"a\" \"b\"\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey A\nnumber \"\" 4294967296\n", "line 3: \"4294967296\" is not"},
        {"KOB-DELV-REGISTRY 1\nkey A\nnumber \"\" -1\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey A\nnumber \"\" +1\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey A\nnumber \"\" \"1\"\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey A\\\\B\n", "line 2: \"A\\\\B\" is not a key path"},
        {"KOB-DELV-REGISTRY 1\nkey A\nstring \"v\" \"1\"\nstring \"V\" \"2\"\n",
         "line 4: the value \"V\" appears twice"},
        {"KOB-DELV-REGISTRY 1\nkey A\nstring \"\"\"x\"\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey A\nstring a\"b\" \"x\"\n", "line 3: it is none of"},
        {"KOB-DELV-REGISTRY 1\nkey \xC3\x28\n", "it is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        Registry read;
        read.setValue(u"Untouched", {}, u"yes"_qs);
        const Registry before = read;
        const Outcome outcome = Registry::fromText(QByteArrayView(c.text), u"/x/registry"_qs, read);
        EXPECT_EQ(outcome.result, REGDB_E_READREGDB) << c.text;
        EXPECT_TRUE(outcome.message.startsWith(u"The registry file /x/registry is damaged"))
            << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says)))
            << outcome.message.toStdString() << " / " << c.says;
        EXPECT_TRUE(outcome.message.contains(u"regsvr")) << outcome.message.toStdString();
        EXPECT_EQ(read, before) << c.text;
    }
}

TEST(Registry, FormerTextBlankLinesCommentsAndAnEmptyTextAreAccepted) {
    Registry read;
    // An empty text is accepted as an empty registry.
    ASSERT_TRUE(Registry::fromText("", u"t"_qs, read).succeeded());
    EXPECT_EQ(read, Registry());
    // CRLF endings, blank lines, "#" comments, tab indentation and extra spaces between and after
    // fields are accepted, and "key A\\B" also creates "A".
    ASSERT_TRUE(Registry::fromText("KOB-DELV-REGISTRY 1\r\n\r\n# note\r\nkey A\\B\r\n"
                                   "\tstring  \"x\"   \"1\"  \r\n",
                                   u"t"_qs, read)
                    .succeeded());
    EXPECT_EQ(read.stringValue(u"A\\B", u"x"), u"1"_qs);
    EXPECT_TRUE(read.keyExists(u"A"));
}

TEST_F(RegistryTest, DefaultFileFollowsTheEnvironment) {
    struct Case {
        std::map<QByteArray, QByteArray> environment;
        QByteArray expected;  // empty: no file can be found
    };
    // `KOB_DELV_REGISTRY` wins, and a relative value is resolved against the working directory,
    // `<root>/c`. An empty value is ignored in favour of `$XDG_CONFIG_HOME/kob-delv/registry`. A
    // relative `XDG_CONFIG_HOME` is ignored in favour of `$HOME/.config/kob-delv/registry`. With
    // none of these set, the call fails naming `KOB_DELV_REGISTRY`.
    const Case cases[] = {
        {{{"KOB_DELV_REGISTRY", "/r/reg"}, {"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/r/reg"},
        {{{"KOB_DELV_REGISTRY", "rel/reg"}, {"HOME", "/h"}}, test.posix("c") + "/rel/reg"},
        {{{"KOB_DELV_REGISTRY", ""}, {"XDG_CONFIG_HOME", "/x"}}, "/x/kob-delv/registry"},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}}, "/h/.config/kob-delv/registry"},
        {{{"HOME", "/h"}}, "/h/.config/kob-delv/registry"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        test.source().environmentValues = c.environment;
        QByteArray path;
        const Outcome outcome = Registry::defaultFile(path);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(outcome.result, REGDB_E_READREGDB);
            EXPECT_TRUE(outcome.message.contains(u"KOB_DELV_REGISTRY"));
        } else {
            EXPECT_TRUE(outcome.succeeded()) << c.expected.toStdString();
            EXPECT_EQ(path, c.expected);
        }
    }
}

TEST_F(RegistryTest, MachineFileFollowsTheEnvironment) {
    struct Case {
        std::map<QByteArray, QByteArray> environment;
        QByteArray expected;
    };
    // `KOB_DELV_MACHINE_REGISTRY` alone decides the machine file and is resolved like the user's.
    // When empty or unset the fixed `/var/lib/kob-delv/registry` is used, whatever
    // `KOB_DELV_REGISTRY` says. `fileOf` for the machine layer must agree with `machineFile`.
    const Case cases[] = {
        {{{"KOB_DELV_MACHINE_REGISTRY", "/m/reg"}, {"KOB_DELV_REGISTRY", "/r/reg"}}, "/m/reg"},
        {{{"KOB_DELV_MACHINE_REGISTRY", "rel/reg"}}, test.posix("c") + "/rel/reg"},
        {{{"KOB_DELV_MACHINE_REGISTRY", ""}}, "/var/lib/kob-delv/registry"},
        {{{"KOB_DELV_REGISTRY", "/r/reg"}}, "/var/lib/kob-delv/registry"},
    };
    for (const Case& c : cases) {
        test.source().environmentValues = c.environment;
        EXPECT_EQ(Registry::machineFile(), c.expected);
        QByteArray path;
        ASSERT_TRUE(Registry::fileOf(RegistryLayer::Machine, path).succeeded());
        EXPECT_EQ(path, c.expected);
    }
}

TEST_F(RegistryTest, LookupsSeeTheMachineRegistryUnderTheUsers) {
    // `ASSERT_TRUE` inside the lambda returns only from the lambda, so a failed write does not end
    // the test by itself.
    const auto write = [](RegistryLayer layer, const std::function<void(Registry&)>& change) {
        const Outcome outcome = updateRegistry(layer, [&](Registry& registry) {
            change(registry);
            return Outcome::success();
        });
        ASSERT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
    };
    write(RegistryLayer::Machine, [](Registry& registry) {
        registry.setValue(u"CLSID\\{A}\\InprocServer32", {}, u"/usr/lib/a.so"_qs);
        registry.setValue(u"CLSID\\{A}\\InprocServer32", u"ThreadingModel", u"Apartment"_qs);
        registry.setValue(u"CLSID\\{B}\\InprocServer32", {}, u"/usr/lib/b.so"_qs);
        registry.createKey(u"CLSID\\{B}\\Control");
    });
    // Writing the machine layer must not create the user file.
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(file)));
    Registry merged;
    QString description;
    // The description of what was loaded must name both the user file, still missing, and the
    // machine file.
    ASSERT_TRUE(loadRegistry(merged, &description).succeeded());
    EXPECT_EQ(merged.stringValue(u"clsid\\{a}\\inprocserver32", {}), u"/usr/lib/a.so"_qs);
    EXPECT_TRUE(description.contains(QFile::decodeName(file))) << description.toStdString();
    EXPECT_TRUE(description.contains(QFile::decodeName(test.posix("machine/registry"))));

    // A user's registration wins, value by value; what only one layer has shows.
    write(RegistryLayer::User, [](Registry& registry) {
        registry.setValue(u"Clsid\\{a}\\InprocServer32", {}, u"/home/u/a.so"_qs);
        registry.setValue(u"CLSID\\{C}", u"Mine", std::uint32_t{7});
    });
    ASSERT_TRUE(loadRegistry(merged).succeeded());
    // The user layer wins value by value: the user's default value replaces the machine's, while
    // the machine's "ThreadingModel" under the same key still shows.
    EXPECT_EQ(merged.stringValue(u"CLSID\\{A}\\InprocServer32", {}), u"/home/u/a.so"_qs);
    EXPECT_EQ(merged.stringValue(u"CLSID\\{A}\\InprocServer32", u"ThreadingModel"),
              u"Apartment"_qs);
    EXPECT_EQ(merged.stringValue(u"CLSID\\{B}\\InprocServer32", {}), u"/usr/lib/b.so"_qs);
    EXPECT_TRUE(merged.keyExists(u"CLSID\\{B}\\Control"));
    EXPECT_EQ(merged.value(u"CLSID\\{C}", u"mine"), RegistryValue(std::uint32_t{7}));
    // Subkeys are merged across both layers and sorted.
    EXPECT_EQ(merged.subkeys(u"CLSID"), (QStringList{u"{A}"_qs, u"{B}"_qs, u"{C}"_qs}));

    // A process with no user registry file to find sees the machine's alone.
    auto environment = test.source().environmentValues;
    // Only the machine variable is kept, so no user file can be found; loading still succeeds with
    // the machine layer alone, described as its path plus " (machine-wide)".
    test.source().environmentValues = {
        {"KOB_DELV_MACHINE_REGISTRY", environment["KOB_DELV_MACHINE_REGISTRY"]}};
    ASSERT_TRUE(loadRegistry(merged, &description).succeeded());
    EXPECT_EQ(merged.stringValue(u"CLSID\\{A}\\InprocServer32", {}), u"/usr/lib/a.so"_qs);
    EXPECT_FALSE(merged.keyExists(u"CLSID\\{C}"));
    EXPECT_EQ(description, QFile::decodeName(test.posix("machine/registry")) + u" (machine-wide)");
    test.source().environmentValues = environment;

    // Emptying the machine registry deletes its file; the user's stays.
    write(RegistryLayer::Machine, [](Registry& registry) { registry.deleteTree(u"CLSID"); });
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(test.posix("machine/registry"))));
    ASSERT_TRUE(loadRegistry(merged).succeeded());
    EXPECT_FALSE(merged.keyExists(u"CLSID\\{B}"));
    EXPECT_EQ(merged.stringValue(u"CLSID\\{A}\\InprocServer32", {}), u"/home/u/a.so"_qs);
}

TEST_F(RegistryTest, ADamagedMachineRegistryIsReportedByName) {
    // The machine file holds damaged former text, so the merged load fails and names that file.
    test.writeFile("machine/registry", "KOB-DELV-REGISTRY 1\nkey A\nnumber \"\" many\n");
    Registry registry;
    const Outcome damaged = loadRegistry(registry);
    EXPECT_EQ(damaged.result, REGDB_E_READREGDB);
    EXPECT_TRUE(damaged.message.contains(QFile::decodeName(test.posix("machine/registry")) +
                                         u" is damaged"))
        << damaged.message.toStdString();
}

TEST_F(RegistryTest, AMissingFileIsAnEmptyRegistryAndSavingCreatesItsFolders) {
    // The fixture's SetUp has already run, so both `file` and the environment are pointed at a
    // path whose folders do not exist yet.
    file = test.posix("config/deep/registry");
    test.source().environmentValues["KOB_DELV_REGISTRY"] = file;
    EXPECT_EQ(loaded(), Registry());

    // Without a layer argument the user file is updated; saving creates "config/deep" and writes
    // exactly `toText` of the result.
    const Outcome outcome = updateRegistry([](Registry& registry) {
        registry.setValue(u"A\\B", u"v", u"1"_qs);
        return Outcome::success();
    });
    ASSERT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
    Registry expected;
    expected.setValue(u"A\\B", u"v", u"1"_qs);
    EXPECT_EQ(test.readFile("config/deep/registry"), expected.toText());
    EXPECT_EQ(loaded().stringValue(u"a\\b", u"V"), u"1"_qs);
}

TEST_F(RegistryTest, AFailedChangeOrSaveLeavesTheFileAsItWas) {
    test.writeFile("registry", "KOB-DELV-REGISTRY 1\nkey Kept\n");
    const auto change = [](Registry& registry) {
        registry.deleteTree(u"Kept");
        return Outcome::success();
    };

    // A failing change callback is returned unchanged and nothing is saved, even though it already
    // altered the registry it was given.
    const Outcome refused = updateRegistry([](Registry& registry) {
        registry.deleteTree(u"Kept");
        return Outcome::failure(E_FAIL, u"no"_qs);
    });
    EXPECT_EQ(refused.result, E_FAIL);
    EXPECT_EQ(test.readFile("registry"), "KOB-DELV-REGISTRY 1\nkey Kept\n");

    // Failing the rename of "registry" makes the save fail with `REGDB_E_WRITEREGDB` naming the
    // file; the old content stays and no "*.tmp" file may be left in the root.
    test.files().failOn(Operation::Rename, "registry", std::errc::no_space_on_device);
    const Outcome unsaved = updateRegistry(change);
    EXPECT_EQ(unsaved.result, REGDB_E_WRITEREGDB);
    EXPECT_TRUE(unsaved.message.contains(QFile::decodeName(file))) << unsaved.message.toStdString();
    EXPECT_EQ(test.readFile("registry"), "KOB-DELV-REGISTRY 1\nkey Kept\n");
    EXPECT_EQ(
        QDir(QFile::decodeName(test.root())).entryList({u"*.tmp"_qs}, QDir::Hidden | QDir::Files),
        QStringList());

    test.files().clearFaults();
    ASSERT_TRUE(updateRegistry(change).succeeded());
    // Unlike the machine layer above, the emptied user file is expected to remain, holding an
    // empty registry's text.
    EXPECT_EQ(test.readFile("registry"), Registry().toText());
}

TEST_F(RegistryTest, AFileOfTheFormerFormatIsReadAndConvertedByTheNextChange) {
    const QByteArray former =
        "KOB-DELV-REGISTRY 1\n"
        "key CLSID\\{B0CDA48C-1EED-4567-8848-1B96C271913B}\\InprocServer32\n"
        "  string \"\" \"/opt/kob delv/libFerret.so\"\n"
        "  string \"ThreadingModel\" \"Apartment\"\n"
        "key CLSID\\{B0CDA48C-1EED-4567-8848-1B96C271913B}\\Control\n"
        "key Numbers\n"
        "  number \"Largest\" 4294967295\n";
    test.writeFile("registry", former);
    // The former line-based file is read as is, and merely loading it does not rewrite it.
    const Registry before = loaded();
    EXPECT_EQ(
        before.stringValue(u"clsid\\{b0cda48c-1eed-4567-8848-1b96c271913b}\\inprocserver32", {}),
        u"/opt/kob delv/libFerret.so"_qs);
    EXPECT_EQ(test.readFile("registry"), former);  // reading changes nothing

    // Even a change that alters nothing saves, which rewrites the file in the JSON form with the
    // same content.
    ASSERT_TRUE(updateRegistry([](Registry&) { return Outcome::success(); }).succeeded());
    EXPECT_TRUE(test.readFile("registry").startsWith("{\n    \"format\": \"KOB-DELV-REGISTRY 2\""))
        << test.readFile("registry").toStdString();
    EXPECT_EQ(loaded(), before);
    EXPECT_TRUE(before.keyExists(u"CLSID\\{B0CDA48C-1EED-4567-8848-1B96C271913B}\\Control"));
    EXPECT_EQ(before.value(u"Numbers", u"Largest"), RegistryValue(std::uint32_t{4294967295u}));
}

TEST_F(RegistryTest, ADamagedOrUnreadableFileIsReportedAndNotOverwritten) {
    // Damage on the third line: "many" is not a number.
    test.writeFile("registry", "KOB-DELV-REGISTRY 1\nkey A\nnumber \"\" many\n");
    Registry registry;
    const Outcome damaged = loadRegistry(registry);
    EXPECT_EQ(damaged.result, REGDB_E_READREGDB);
    EXPECT_TRUE(damaged.message.contains(QFile::decodeName(file) + u" is damaged at line 3"))
        << damaged.message.toStdString();

    // A damaged file stops the update before the callback's result is saved, so the bad text is
    // kept rather than replaced.
    const Outcome update = updateRegistry([](Registry&) { return Outcome::success(); });
    EXPECT_EQ(update.result, REGDB_E_READREGDB);
    EXPECT_EQ(test.readFile("registry"), "KOB-DELV-REGISTRY 1\nkey A\nnumber \"\" many\n");

    // An injected read error is reported as unreadable, not as damaged.
    test.files().failOn(Operation::Read, "registry", std::errc::io_error);
    const Outcome unreadable = loadRegistry(registry);
    EXPECT_EQ(unreadable.result, REGDB_E_READREGDB);
    EXPECT_TRUE(unreadable.message.contains(u"cannot be read")) << unreadable.message.toStdString();
}

// A registry file that is a device, a FIFO or far too big is refused at once
// as unreadable: nothing blocks, nothing endless is read.
TEST_F(RegistryTest, ARegistryThatIsNoSmallRegularFileIsUnreadable) {
    // A FIFO, a link to /dev/zero and a file one byte over 16 MiB; each must fail as unreadable
    // without blocking or reading on.
    const auto fifo = [this] { ASSERT_EQ(::mkfifo(file.constData(), 0600), 0); };
    const auto zero = [this] { ASSERT_EQ(::symlink("/dev/zero", file.constData()), 0); };
    const auto huge = [this] {
        test.writeFile("registry", "KOB-DELV-REGISTRY 1\n");
        ASSERT_EQ(::truncate(file.constData(), 16 * 1024 * 1024 + 1), 0);
    };
    for (const std::function<void()>& make :
         {std::function<void()>(fifo), std::function<void()>(zero), std::function<void()>(huge)}) {
        ::unlink(file.constData());
        // The path is unlinked first so each maker can create its own kind of file there.
        make();
        Registry registry;
        const Outcome outcome = loadRegistry(registry);
        EXPECT_EQ(outcome.result, REGDB_E_READREGDB);
        EXPECT_TRUE(outcome.message.contains(u"cannot be read")) << outcome.message.toStdString();
    }
}

}  // namespace
}  // namespace kob::com
