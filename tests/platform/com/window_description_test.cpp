/*
 * Tests for WindowDescription, which holds a window's controls, each with a name, a ProgID and a
 * bag of typed properties, and turns them to and from JSON text tagged "KOB-DELV-WINDOW 2". One
 * known window is read from text and written back. A window with every property type and awkward
 * text must then come back unchanged. Damaged text must be refused with a message that says where
 * the fault lies, while the output keeps its old contents, and toText must refuse any window that
 * reading would refuse. save and load are checked through TestSystem, where C:\index.kobw is read
 * back as c/index.kobw.
 */
#include "platform/com/window_description.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include "support/test_system.h"

namespace kob::com {
namespace {

using kob::testing::TestSystem;

// The saved properties of the Index Volume window's control.
WindowDescription indexVolumeWindow() {
    // Properties are written in the same order as in kIndexVolumeText. QJsonDocument compares
    // arrays element by element, and the written text is checked against that text. Each write's
    // type, Int16 or String, matches the "integer" or "string" tag there.
    ControlDescription ferret{u"Ferret1"_qs, u"Project1.Ferret"_qs, {}};
    PropertyBag& properties = ferret.properties;
    properties.write(u"filename", Variant::fromString(QString()));
    properties.write(u"filelistindex", Variant::fromInt16(-1));
    properties.write(u"filepath", Variant::fromString(u"C:\\"_qs));
    properties.write(u"folderlistindex", Variant::fromInt16(-1));
    properties.write(u"folderpath", Variant::fromString(u"C:\\"_qs));
    properties.write(u"list0", Variant::fromString(QString()));
    properties.write(u"listindex", Variant::fromInt16(-1));
    properties.write(u"drivelistindex", Variant::fromInt16(1));
    properties.write(u"drive", Variant::fromString(u"c: [SYSTEM]"_qs));
    WindowDescription window;
    window.controls.push_back(std::move(ferret));
    return window;
}

// As the program's own description is laid out (index_volume_window.kdw).
constexpr const char* kIndexVolumeText = R"({
    "format": "KOB-DELV-WINDOW 2",
    "controls": [
        {
            "name": "Ferret1",
            "progId": "Project1.Ferret",
            "properties": [
                ["filename", "string", ""],
                ["filelistindex", "integer", -1],
                ["filepath", "string", "C:\\"],
                ["folderlistindex", "integer", -1],
                ["folderpath", "string", "C:\\"],
                ["list0", "string", ""],
                ["listindex", "integer", -1],
                ["drivelistindex", "integer", 1],
                ["drive", "string", "c: [SYSTEM]"]
            ]
        }
    ]
}
)";

// fromText takes the text, the name to use in its messages, and the output. Lookups ignore case:
// FERRET1 finds Ferret1 and FilePath finds filepath. The written text is compared as parsed JSON,
// so indentation and key order within objects do not matter.
TEST(WindowDescription, ReadsAndWritesTheIndexVolumeWindow) {
    WindowDescription read;
    const Outcome outcome = WindowDescription::fromText(kIndexVolumeText, u"t"_qs, read);
    ASSERT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
    EXPECT_EQ(read, indexVolumeWindow());
    const ControlDescription* ferret = read.findControl(u"FERRET1");
    ASSERT_NE(ferret, nullptr);
    EXPECT_EQ(ferret->properties.value(u"FilePath"), Variant::fromString(u"C:\\"_qs));

    QByteArray text;
    ASSERT_TRUE(indexVolumeWindow().toText(text).succeeded());
    EXPECT_EQ(QJsonDocument::fromJson(text), QJsonDocument::fromJson(kIndexVolumeText));
}

// A round trip must keep the smallest 16-bit and largest 32-bit values, both booleans, an error
// code, an empty value, a name with quotes and a backslash, and a control with no properties. It
// must also keep text holding a newline, a tab, a control character, an accented letter, a
// character outside the Basic Multilingual Plane, and a lone surrogate, which has no UTF-8
// encoding.
TEST(WindowDescription, HoldsEveryTypeAndAnyTextExactly) {
    ControlDescription control{u"Probe \"1\""_qs, u"KobTest.Probe"_qs, {}};
    control.properties.write(u"nothing", Variant());
    control.properties.write(u"short", Variant::fromInt16(-32768));
    control.properties.write(u"long", Variant::fromInt32(2147483647));
    control.properties.write(u"on", Variant::fromBool(true));
    control.properties.write(u"off", Variant::fromBool(false));
    control.properties.write(u"missing", Variant::fromError(DISP_E_PARAMNOTFOUND));
    control.properties.write(u"text \\ \"",
                             Variant::fromString(u"line\nnext\ttab\u0001 caf\u00E9 \U0001F600"_qs));
    control.properties.write(u"lone", Variant::fromString(QString(QChar(0xDC00))));
    WindowDescription window;
    window.controls = {control, ControlDescription{u"Empty"_qs, u"KobTest.Other"_qs, {}}};

    QByteArray text;
    ASSERT_TRUE(window.toText(text).succeeded());
    WindowDescription read;
    // The written text is printed when reading it back fails.
    ASSERT_TRUE(WindowDescription::fromText(text, u"t"_qs, read).succeeded()) << text.data();
    EXPECT_EQ(read, window);
}

// Every message begins with "The window description", the name given to fromText and "is damaged",
// then says where the fault is. That is a line and column when the text is not JSON or not UTF-8,
// and "at its start" for a wrong format tag or missing controls. Otherwise it gives a control
// number and property number, both counted from 1, with the control's name once it is known. A
// failed read leaves the output as it was.
TEST(WindowDescription, DamagedTextIsRefusedWithWhereItIs) {
    struct Case {
        QByteArray text;
        const char* says;
    };
    // A valid start up to the opened controls array; each case appends one or two controls and the
    // closing brackets.
    const QByteArray start = R"({"format": "KOB-DELV-WINDOW 2", "controls": [)";
    // The same start with one control opened up to its properties array.
    const QByteArray control = start + R"({"name": "A", "progId": "P.Q", "properties": [)";
    // In the format, "integer" holds a 16-bit value and "long" a 32-bit one, each a whole JSON
    // number in range, not a string. Names clash regardless of case, so a and A are two controls
    // of one name, and x and X are one property given twice.
    const Case cases[] = {
        {"", "at line 1, column 1: "},
        {start + "\n{\"name\": \"A\",\n \"progId\": \"P.Q\",}]}", "at line 3, column "},
        {start + "{\"name\": \"A\", \"progId\": \"\xFF\"}]}", "at line 1"},
        {R"({"format": "KOB-DELV-WINDOW 1", "controls": []})", "at its start: it is not"},
        {R"({"format": "KOB-DELV-WINDOW 2"})", "at its start"},
        {start + R"("A"]})", "at control 1: a control is"},
        {start + R"({"name": "A"}]})", "at control 1: a control is"},
        {start + R"({"name": "A", "progId": "P.Q", "properties": {}}]})",
         "at control 1: a control is"},
        {start + R"({"name": "", "progId": "P.Q"}]})", "at control 1: a control without a name"},
        {start + R"({"name": "A", "progId": "P\\Q"}]})",
         R"(at control 1 (A): "P\Q" is not a ProgID)"},
        {start + R"({"name": "A", "progId": "P.Q"}, {"name": "a", "progId": "P.Q"}]})",
         "at control 2 (a): a second control named a"},
        {control + R"("x"]}]})", "at control 1 (A), property 1: a property is"},
        {control + R"(["x"]]}]})", "property 1: a property is"},
        {control + R"([1, "long", 1]]}]})", "property 1: a property is"},
        {control + R"(["x", "currency", 1]]}]})", R"(property 1: unknown type "currency")"},
        {control + R"(["x", "integer", 32768]]}]})",
         "32768 is not an integer from -32768 to 32767"},
        {control + R"(["x", "integer", -32769]]}]})", "-32769 is not an integer from -32768"},
        {control + R"(["x", "long", 2147483648]]}]})", "2147483648 is not an integer from"},
        {control + R"(["x", "long", 1.5]]}]})", "1.5 is not an integer"},
        {control + R"(["x", "long", "1"]]}]})", R"("1" is not an integer)"},
        {control + R"(["x", "boolean", "yes"]]}]})", R"("yes" is neither true nor false)"},
        {control + R"(["x", "error", 5]]}]})", "5 is not a result code"},
        {control + R"(["x", "error", "0xZ"]]}]})", R"("0xZ" is not a result code)"},
        {control + R"(["x", "string"]]}]})", R"(a string property is ["name", "string", value])"},
        {control + R"(["x", "string", 1]]}]})", "1 is not a string"},
        {control + R"(["x", "empty", 1]]}]})", "an empty property is"},
        {control + R"(["", "string", "v"]]}]})", "property 1: a property without a name"},
        {control + R"(["X", "long", 1], ["x", "long", 2]]}]})",
         "property 2: the property x appears twice"},
    };
    for (const Case& c : cases) {
        // Starts from a full window, so any control or property changed or left behind by a failed
        // read shows in the last check.
        WindowDescription read = indexVolumeWindow();
        const Outcome outcome = WindowDescription::fromText(c.text, u"index.kobw"_qs, read);
        EXPECT_EQ(outcome.result, E_FAIL) << c.text.toStdString();
        EXPECT_TRUE(outcome.message.startsWith(u"The window description index.kobw is damaged "))
            << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says)))
            << outcome.message.toStdString() << " / " << c.says;
        EXPECT_EQ(read, indexVolumeWindow()) << c.text.toStdString();
    }
}

// toText returns E_INVALIDARG without touching its output for a window its text could not carry
// back. That covers a control without a name, two control names that differ only in case, a ProgID
// with a backslash or none at all, and a property without a name.
TEST(WindowDescription, RefusesToWriteWhatCouldNotBeReadBack) {
    const auto withControls = [](std::vector<ControlDescription> controls) {
        WindowDescription window;
        window.controls = std::move(controls);
        return window;
    };
    ControlDescription unnamedProperty{u"A"_qs, u"P.Q"_qs, {}};
    unnamedProperty.properties.write(QString(), Variant::fromInt32(1));
    const WindowDescription cases[] = {
        withControls({{QString(), u"P.Q"_qs, {}}}),
        withControls({{u"A"_qs, u"P.Q"_qs, {}}, {u"a"_qs, u"P.Q"_qs, {}}}),
        withControls({{u"A"_qs, u"P\\Q"_qs, {}}}),
        withControls({{u"A"_qs, QString(), {}}}),
        withControls({unnamedProperty}),
    };
    for (const WindowDescription& window : cases) {
        // Filled beforehand so that any partial write would show.
        QByteArray text = "unchanged";
        EXPECT_EQ(window.toText(text).result, E_INVALIDARG);
        EXPECT_EQ(text, "unchanged");
    }
}

// save and load take a drive-letter path. load reads the saved file back into an equal window, and
// a missing file gives CTL_E_PATHNOTFOUND with the path in the message.
TEST(WindowDescription, SavesAndLoadsThroughTheFileFunctions) {
    TestSystem test;
    const Outcome saved = indexVolumeWindow().save(u"C:\\index.kobw"_qs);
    ASSERT_TRUE(saved.succeeded()) << saved.message.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(test.readFile("c/index.kobw")),
              QJsonDocument::fromJson(kIndexVolumeText));

    WindowDescription read;
    ASSERT_TRUE(WindowDescription::load(u"C:\\index.kobw"_qs, read).succeeded());
    EXPECT_EQ(read, indexVolumeWindow());

    const Outcome missing = WindowDescription::load(u"C:\\none.kobw"_qs, read);
    EXPECT_EQ(missing.result, CTL_E_PATHNOTFOUND);
    EXPECT_TRUE(missing.message.contains(u"C:\\none.kobw")) << missing.message.toStdString();
}

}  // namespace
}  // namespace kob::com
