#include "accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace kob::platform {
namespace {

// Dynamic properties that the factory below reads.
constexpr const char* kRoleProperty = "kobAccessibleRole";
constexpr const char* kHiddenProperty = "kobHiddenFromAssistiveTechnology";
constexpr const char* kPressableProperty = "kobPressable";

bool hidden(const QObject* object) {
    return object->property(kHiddenProperty).toBool();
}

// A widget with a role of our choosing whose hidden helpers are left out of
// its children; a pressable one clicks itself on "press".
class ChosenRoleAccessible final : public QAccessibleWidget {
public:
    ChosenRoleAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = shownChildren();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr ? static_cast<int>(shownChildren().indexOf(
                                      qobject_cast<QWidget*>(child->object())))
                                : -1;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && pressable()) {
            // Posted, not sent: what the click opens (a modal window) must not
            // hold up the answer to the assistive technology's request.
            QWidget* const target = widget();
            const QPointF centre = QRectF(target->rect()).center();
            const QPointF global = target->mapToGlobal(centre);
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QCoreApplication::postEvent(
                    target, new QMouseEvent(
                                type, centre, global, Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    bool pressable() const { return widget()->property(kPressableProperty).toBool(); }

    QList<QWidget*> shownChildren() const {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* const child = qobject_cast<QWidget*>(object);
            if (child != nullptr && !child->isWindow() && !hidden(child)) {
                children.append(child);
            }
        }
        return children;
    }
};

// A drop-down box named by its label, as on other systems: the toolkit's own
// names it by its current value on this one and leaves the label to a
// relation that not every screen reader follows.
class LabelledComboAccessible final : public QAccessibleWidget {
public:
    explicit LabelledComboAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) {
            return box()->currentText();
        }
        return QAccessibleWidget::text(type);
    }

    int childCount() const override { return static_cast<int>(parts().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> all = parts();
        return index >= 0 && index < all.size()
                   ? QAccessible::queryAccessibleInterface(all.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr
                   ? static_cast<int>(parts().indexOf(qobject_cast<QWidget*>(child->object())))
                   : -1;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view() != nullptr && box()->view()->isVisible();
        state.editable = box()->isEditable();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            // Deferred: the list opens after the request has been answered.
            QTimer::singleShot(0, box(), [target = box()] { target->showPopup(); });
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QList<QWidget*> parts() const {
        QList<QWidget*> all;
        if (box()->view() != nullptr) {
            all.append(box()->view());
        }
        if (box()->lineEdit() != nullptr) {
            all.append(box()->lineEdit());
        }
        return all;
    }
};

QAccessibleInterface* chosenRoleFactory(const QString&, QObject* object) {
    auto* const widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid()) {
        return nullptr;
    }
    const auto chosen = static_cast<QAccessible::Role>(role.toInt());
    if (auto* const box = qobject_cast<QComboBox*>(widget); box != nullptr) {
        return new LabelledComboAccessible(box);
    }
    return new ChosenRoleAccessible(widget, chosen);
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(chosenRoleFactory);
        return true;
    }();
    static_cast<void>(installed);
}

// An interface made before the widget was marked (any accessibility event,
// such as a change of name, makes one, listened to or not) is dropped, so
// that the next request makes it anew, from the factory.
void forgetInterface(QWidget& widget) {
    if (QAccessibleInterface* const made = QAccessible::queryAccessibleInterface(&widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

}  // namespace

QString nameFromLabel(const QString& labelText, bool marksAccessKeys) {
    QString name;
    name.reserve(labelText.size());
    for (qsizetype index = 0; index < labelText.size(); ++index) {
        if (marksAccessKeys && labelText.at(index) == u'&' && index + 1 < labelText.size()) {
            ++index;  // "&&" is one "&"; "&x" marks x as the access key
        }
        name.append(labelText.at(index));
    }
    name = name.trimmed();
    while (name.endsWith(u':')) {
        name.chop(1);
        name = name.trimmed();
    }
    return name;
}

void nameAfterLabel(QWidget& control, const QLabel& label) {
    const_cast<QLabel&>(label).setBuddy(&control);
    // A plain-text label shows "&" as itself.
    const QString name = nameFromLabel(label.text(), label.textFormat() != Qt::PlainText);
    if (control.accessibleName() != name) {
        control.setAccessibleName(name);
    }
    if (auto* const box = qobject_cast<QComboBox*>(&control)) {
        // The box's text field and its list of choices carry its name too.
        for (QWidget* part :
             {static_cast<QWidget*>(box->lineEdit()), static_cast<QWidget*>(box->view())}) {
            if (part != nullptr) {
                part->setAccessibleName(name);
            }
        }
        installFactory();
        if (!box->property(kRoleProperty).isValid()) {
            box->setProperty(kRoleProperty, static_cast<int>(QAccessible::ComboBox));
            forgetInterface(*box);
        }
    }
}

void setAccessibleRole(QWidget& window, QAccessible::Role role) {
    installFactory();
    window.setProperty(kRoleProperty, static_cast<int>(role));
    forgetInterface(window);
}

void hideFromAssistiveTechnology(QWidget& control) {
    control.setProperty(kHiddenProperty, true);
}

void describePicture(QWidget& picture, const QString& name, const QString& description,
                     bool pressable) {
    installFactory();
    picture.setProperty(kRoleProperty, static_cast<int>(QAccessible::Graphic));
    picture.setProperty(kPressableProperty, pressable);
    forgetInterface(picture);
    picture.setAccessibleName(name);
    picture.setAccessibleDescription(description);
}

}  // namespace kob::platform
