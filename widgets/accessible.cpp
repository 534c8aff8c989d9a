#include "widgets/accessible.h"

#include "widgets/label.h"

#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>

#include <vector>

namespace zib::widgets {

namespace {

constexpr const char *kRole = "zibAccessibleRole";
constexpr const char *kKeys = "zibAccessibleKeys";

class ButtonLabelAccessible : public QAccessibleWidget {
public:
    explicit ButtonLabelAccessible(Label *label) : QAccessibleWidget(label, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            return static_cast<const QLabel *>(widget())->text();
        return text;
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        // Queued: what the click does may run a modal box, and the reader waits for the call.
        if (action == pressAction())
            QMetaObject::invokeMethod(widget(), "clicked", Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString &action) const override {
        const QString keys = widget()->property(kKeys).toString();
        if (action == pressAction() && !keys.isEmpty())
            return {keys};
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

// Qt leaves pop-ups out of the application's windows; a reader walking the tree then finds
// no open menu.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + int(openMenus().size());
    }
    QAccessibleInterface *child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const std::vector<QWidget *> menus = openMenus();
        return index - windows < int(menus.size())
                   ? QAccessible::queryAccessibleInterface(menus[size_t(index - windows)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        const std::vector<QWidget *> menus = openMenus();
        for (size_t i = 0; i < menus.size(); ++i)
            if (menus[i] == child->object())
                return QAccessibleApplication::childCount() + int(i);
        return -1;
    }

private:
    static std::vector<QWidget *> openMenus() {
        std::vector<QWidget *> menus;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu *>(top) && top->isVisible())
                menus.push_back(top);
        return menus;
    }
};

QAccessibleInterface *accessibleFor(const QString &className, QObject *object) {
    if (object == qApp && className == QLatin1String("QApplication"))
        return new ApplicationAccessible;
    const QVariant role = object->property(kRole);
    if (!role.isValid() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (role.toInt() == QAccessible::Button)
        return new ButtonLabelAccessible(static_cast<Label *>(object));
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Role(role.toInt()));
}

void expose(QWidget *widget, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRole, int(role));
    // Qt makes an object's interface at its first event (a new name, a new text) and keeps
    // it: one made before would stay in use.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void exposeAsButton(Label *label, const QKeySequence &keys) {
    if (!keys.isEmpty())
        label->setProperty(kKeys, keys.toString(QKeySequence::NativeText));
    expose(label, QAccessible::Button);
}

void exposeAsWindow(QWidget *window) {
    expose(window, QAccessible::Window);
}

} // namespace zib::widgets
