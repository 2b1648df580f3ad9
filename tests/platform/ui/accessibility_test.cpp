/*
 * Checks the accessibility helpers through the interfaces Qt's accessibility framework reports for
 * real widgets. nameFromLabel turns label text into a spoken name, and nameAfterLabel ties a
 * control to its label as buddy and name. The other helpers set a widget's role, hide helper
 * widgets from assistive technology and describe pictures.
 */
#include "platform/ui/accessibility.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kob::platform {
namespace {

QAccessibleInterface* accessibleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// The name drops trailing spaces and one trailing colon. With access keys marked, it also drops a
// lone "&" and turns "&&" into "&"; without them, the "&" stays. Only the final colon goes, so
// "Ratio: 3:" keeps its inner one.
TEST(Accessibility, ALabelNamesItsControlWithoutAccessKeyMarkOrColon) {
    const struct {
        const char16_t* label;
        bool marksAccessKeys;
        const char16_t* name;
    } cases[] = {
        {u"Search Text:", true, u"Search Text"},
        {u"Enter Password: ", true, u"Enter Password"},
        {u"&Index Drive:", true, u"Index Drive"},
        {u"Salt && Pepper:", true, u"Salt & Pepper"},
        {u"Salt & Pepper:", false, u"Salt & Pepper"},
        {u"Found 12 Files:", true, u"Found 12 Files"},
        {u"Ratio: 3:", true, u"Ratio: 3"},
        {u"", true, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameFromLabel(QString::fromUtf16(c.label), c.marksAccessKeys),
                  QString::fromUtf16(c.name))
            << QString::fromUtf16(c.label).toStdString();
    }
}

// Calling nameAfterLabel again after the label text changes gives the field the new name.
TEST(Accessibility, TheNameFollowsTheLabelAndTheLabelIsTheBuddy) {
    QWidget window;
    auto* const label = new QLabel(QStringLiteral("Search Text:"), &window);
    auto* const field = new QLineEdit(&window);
    nameAfterLabel(*field, *label);
    EXPECT_EQ(label->buddy(), field);
    EXPECT_EQ(accessibleOf(field)->text(QAccessible::Name), u"Search Text");
    label->setText(QStringLiteral("Found 3 Files:"));
    nameAfterLabel(*field, *label);
    EXPECT_EQ(accessibleOf(field)->text(QAccessible::Name), u"Found 3 Files");
}

// For an editable drop-down, Name must come from the label while Value carries the current item's
// text. The inner line edit is named too and stays a child of the combo box's interface, and a
// show-menu action is offered.
TEST(Accessibility, AnEditableDropDownIsNamedByItsLabelNotItsValue) {
    QWidget window;
    auto* const label = new QLabel(QStringLiteral("Index Drive:"), &window);
    auto* const box = new QComboBox(&window);
    box->setEditable(true);
    box->addItems({QStringLiteral("c:"), QStringLiteral("d: [BACKUP 3]")});
    box->setCurrentIndex(1);
    nameAfterLabel(*box, *label);
    QAccessibleInterface* const shown = accessibleOf(box);
    EXPECT_EQ(shown->role(), QAccessible::ComboBox);
    EXPECT_EQ(shown->text(QAccessible::Name), u"Index Drive");
    EXPECT_EQ(shown->text(QAccessible::Value), u"d: [BACKUP 3]");
    // Its text field, a control the user reaches, carries the name too.
    EXPECT_EQ(accessibleOf(box->lineEdit())->text(QAccessible::Name), u"Index Drive");
    EXPECT_NE(shown->indexOfChild(accessibleOf(box->lineEdit())), -1);
    QAccessibleActionInterface* const actions = shown->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
}

// The helper is both hidden and marked with hideFromAssistiveTechnology, and the window's
// interface must then list the shown button as its only child.
TEST(Accessibility, AWindowHasItsRoleAndHidesItsHelpers) {
    QWidget window;
    auto* const shownButton = new QPushButton(QStringLiteral("Go"), &window);
    auto* const helper = new QPushButton(&window);
    helper->hide();
    hideFromAssistiveTechnology(*helper);
    setAccessibleRole(window, QAccessible::Window);
    QAccessibleInterface* const shown = accessibleOf(&window);
    EXPECT_EQ(shown->role(), QAccessible::Window);
    ASSERT_EQ(shown->childCount(), 1);
    EXPECT_EQ(shown->child(0)->object(), shownButton);
    EXPECT_EQ(shown->indexOfChild(accessibleOf(helper)), -1);
}

// The fourth argument of describePicture makes the picture pressable. When it is left out, the
// label still has an action interface but no press action.
TEST(Accessibility, APictureIsDescribedAndAPressableOneCanBePressed) {
    QWidget window;
    auto* const picture = new QLabel(&window);
    describePicture(*picture, QStringLiteral("Banner"), QStringLiteral("Opens About"), true);
    auto* const still = new QLabel(&window);
    describePicture(*still, QStringLiteral("Drive"), QStringLiteral("A drive"));
    QAccessibleInterface* const pressable = accessibleOf(picture);
    EXPECT_EQ(pressable->role(), QAccessible::Graphic);
    EXPECT_EQ(pressable->text(QAccessible::Name), u"Banner");
    EXPECT_EQ(pressable->text(QAccessible::Description), u"Opens About");
    QAccessibleActionInterface* const actions = pressable->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QAccessibleActionInterface* const none = accessibleOf(still)->actionInterface();
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

}  // namespace
}  // namespace kob::platform
