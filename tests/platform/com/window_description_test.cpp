#include "platform/com/window_description.h"

#include <gtest/gtest.h>

#include "support/test_system.h"

namespace kob::com {
namespace {

using kob::testing::TestSystem;

// The saved properties of the Index Volume window's control.
WindowDescription indexVolumeWindow() {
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

constexpr const char* kIndexVolumeText =
    "KOB-DELV-WINDOW 1\n"
    "control \"Ferret1\" \"Project1.Ferret\"\n"
    "  string \"filename\" \"\"\n"
    "  integer \"filelistindex\" -1\n"
    "  string \"filepath\" \"C:\\\\\"\n"
    "  integer \"folderlistindex\" -1\n"
    "  string \"folderpath\" \"C:\\\\\"\n"
    "  string \"list0\" \"\"\n"
    "  integer \"listindex\" -1\n"
    "  integer \"drivelistindex\" 1\n"
    "  string \"drive\" \"c: [SYSTEM]\"\n";

TEST(WindowDescription, WritesAndReadsTheIndexVolumeWindow) {
    QByteArray text;
    ASSERT_TRUE(indexVolumeWindow().toText(text).succeeded());
    EXPECT_EQ(text, kIndexVolumeText);

    WindowDescription read;
    const Outcome outcome = WindowDescription::fromText(kIndexVolumeText, u"t"_qs, read);
    ASSERT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
    EXPECT_EQ(read, indexVolumeWindow());
    const ControlDescription* ferret = read.findControl(u"FERRET1");
    ASSERT_NE(ferret, nullptr);
    EXPECT_EQ(ferret->properties.value(u"FilePath"), Variant::fromString(u"C:\\"_qs));
}

TEST(WindowDescription, HoldsEveryTypeAndAnyTextExactly) {
    ControlDescription control{u"Probe \"1\""_qs, u"KobTest.Probe"_qs, {}};
    control.properties.write(u"nothing", Variant());
    control.properties.write(u"short", Variant::fromInt16(-32768));
    control.properties.write(u"long", Variant::fromInt32(2147483647));
    control.properties.write(u"on", Variant::fromBool(true));
    control.properties.write(u"off", Variant::fromBool(false));
    control.properties.write(u"missing", Variant::fromError(DISP_E_PARAMNOTFOUND));
    control.properties.write(u"text \\ \"", Variant::fromString(u"line\nnext\ttab caf\u00E9"_qs));
    WindowDescription window;
    window.controls = {control, ControlDescription{u"Empty"_qs, u"KobTest.Other"_qs, {}}};

    QByteArray text;
    ASSERT_TRUE(window.toText(text).succeeded());
    WindowDescription read;
    ASSERT_TRUE(WindowDescription::fromText(text, u"t"_qs, read).succeeded()) << text.data();
    EXPECT_EQ(read, window);
}

TEST(WindowDescription, DamagedTextIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", "line 1: the first line"},
        {"KOB-DELV-WINDOW 9\n", "line 1: the first line"},
        {"KOB-DELV-WINDOW 1\n  long \"x\" 1\n", "line 2: a property before the first control"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\"\n", "line 2: a control is"},
        {"KOB-DELV-WINDOW 1\ncontrol \"\" \"P.Q\"\n", "line 2: a control without a name"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P\\\\Q\"\n", "line 2: \"P\\Q\" is not a ProgID"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\ncontrol \"a\" \"P.Q\"\n",
         "line 3: a second control named a"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  currency \"x\" 1\n",
         "line 3: unknown entry currency"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  integer \"x\" 32768\n",
         "line 3: \"32768\" is not an integer"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  long \"x\" 1.5\n",
         "line 3: \"1.5\" is not an integer"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  long \"x\" \"1\"\n",
         "line 3: a long value must not be quoted"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  boolean \"x\" yes\n",
         "line 3: \"yes\" is neither true nor false"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  error \"x\" 5\n",
         "line 3: \"5\" is not a result code"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  string \"x\" \"a\nb\"\n",
         "line 3: a quoted string is not closed"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  string \"x\"\n", "line 3: a string property"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  empty \"x\" 1\n",
         "line 3: an empty property"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  string \"\" \"v\"\n",
         "line 3: a property without a name"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"P.Q\"\n  long \"X\" 1\n  long \"x\" 2\n",
         "line 4: the property x appears twice"},
        {"KOB-DELV-WINDOW 1\n\"control\" \"A\" \"P.Q\"\n", "line 2: a line must start with a word"},
        {"KOB-DELV-WINDOW 1\ncontrol \"A\" \"\xFF\"\n", "it is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        WindowDescription read = indexVolumeWindow();
        const Outcome outcome = WindowDescription::fromText(c.text, u"index.kobw"_qs, read);
        EXPECT_EQ(outcome.result, E_FAIL) << c.text;
        EXPECT_TRUE(outcome.message.startsWith(u"The window description index.kobw is damaged"))
            << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says)))
            << outcome.message.toStdString() << " / " << c.says;
        EXPECT_EQ(read, indexVolumeWindow()) << c.text;
    }
}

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
        QByteArray text = "unchanged";
        EXPECT_EQ(window.toText(text).result, E_INVALIDARG);
        EXPECT_EQ(text, "unchanged");
    }
}

TEST(WindowDescription, SavesAndLoadsThroughTheFileFunctions) {
    TestSystem test;
    const Outcome saved = indexVolumeWindow().save(u"C:\\index.kobw"_qs);
    ASSERT_TRUE(saved.succeeded()) << saved.message.toStdString();
    EXPECT_EQ(test.readFile("c/index.kobw"), kIndexVolumeText);

    WindowDescription read;
    ASSERT_TRUE(WindowDescription::load(u"C:\\index.kobw"_qs, read).succeeded());
    EXPECT_EQ(read, indexVolumeWindow());

    const Outcome missing = WindowDescription::load(u"C:\\none.kobw"_qs, read);
    EXPECT_EQ(missing.result, CTL_E_PATHNOTFOUND);
    EXPECT_TRUE(missing.message.contains(u"C:\\none.kobw")) << missing.message.toStdString();
}

}  // namespace
}  // namespace kob::com
