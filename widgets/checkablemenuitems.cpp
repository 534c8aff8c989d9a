#include "widgets/checkablemenuitems.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace zib::widgets {

namespace {

QString withoutMnemonic(QString text) {
    return text.remove(QLatin1Char('&'));
}

// An item of a menu, read and pressed as Qt's own menu items are; a checkable one is a check
// box in the menu.
class MenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItem(QAction *action) : m_action(action) {}

    bool isValid() const override { return m_action && menu(); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override {
        QMenu *owner = menu();
        return owner ? owner->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(menu());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!m_action)
            return {};
        switch (kind) {
        case QAccessible::Name:
            return withoutMnemonic(m_action->text());
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        case QAccessible::Description: {
            // QAction's tooltip is its text unless one was set.
            const QString tip = m_action->toolTip();
            return tip == withoutMnemonic(m_action->text()) ? QString() : tip;
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        QMenu *owner = menu();
        if (!owner || !m_action)
            return {};
        const QRect place = owner->actionGeometry(m_action);
        return QRect(owner->mapToGlobal(place.topLeft()), place.size());
    }
    // Qt 6.4's bridge passes no checkable state on, and has no role of a check item in a
    // menu: a check box is what a reader says "not checked" of.
    QAccessible::Role role() const override {
        if (!m_action || m_action->isSeparator())
            return QAccessible::Separator;
        return m_action->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        QMenu *owner = menu();
        if (!m_action || !owner)
            return state;
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.disabled = !m_action->isEnabled() || m_action->isSeparator();
        state.focusable = !m_action->isSeparator();
        state.focused = owner->activeAction() == m_action;
        state.invisible = !owner->isVisible() || !m_action->isVisible();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override {
        return m_action && m_action->isEnabled() && !m_action->isSeparator()
                   ? QStringList{pressAction()}
                   : QStringList{};
    }
    void doAction(const QString &name) override {
        if (m_action && m_action->isEnabled() && name == pressAction())
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The menu the item shows in; the action may also stand on a window, for its key.
    QMenu *menu() const {
        if (!m_action)
            return nullptr;
        for (QObject *owner : m_action->associatedObjects())
            if (auto *found = qobject_cast<QMenu *>(owner))
                return found;
        return nullptr;
    }

    QPointer<QAction> m_action;
};

// A menu whose items are MenuItem: Qt's own menu finds only its own kinds of items.
class Menu : public QAccessibleWidget {
public:
    explicit Menu(QMenu *menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface *child(int index) const override {
        const QList<QAction *> actions = menu()->actions();
        return index >= 0 && index < actions.size()
                   ? QAccessible::queryAccessibleInterface(actions[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child ? int(menu()->actions().indexOf(qobject_cast<QAction *>(child->object())))
                     : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        QAction *action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        QAction *active = menu()->activeAction();
        return active ? QAccessible::queryAccessibleInterface(active) : nullptr;
    }

private:
    QMenu *menu() const { return static_cast<QMenu *>(widget()); }
};

QAccessibleInterface *menuAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("QMenu"))
        return new Menu(static_cast<QMenu *>(object));
    if (className != QLatin1String("QAction"))
        return nullptr;
    auto *action = static_cast<QAction *>(object);
    for (QObject *owner : action->associatedObjects())
        if (qobject_cast<QMenu *>(owner))
            return new MenuItem(action);
    return nullptr;
}

} // namespace

void reportCheckableMenuItems() {
    static const bool installed = [] {
        QAccessible::installFactory(menuAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace zib::widgets
