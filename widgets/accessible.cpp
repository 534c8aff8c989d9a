#include "widgets/accessible.h"

#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>

#include <vector>

namespace zib::widgets {

namespace {

constexpr const char *kWindow = "zibAccessibleWindow";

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
    if (object->property(kWindow).toBool() &&
        className == QLatin1String(object->metaObject()->className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void exposeAsWindow(QWidget *window) {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
    window->setProperty(kWindow, true);
    // Qt makes an object's interface at its first event (a new name, a new text) and keeps
    // it: one made before would stay in use.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(window))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace zib::widgets
