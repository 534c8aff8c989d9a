#include "app/tray.h"

#include <QAction>

#include <exception>

namespace zib {

Tray::Tray(platform::Desktop &desktop, QWidget &window)
    : showAction(menu.addAction(QStringLiteral("Mostrar"))),
      minimiseAction(menu.addAction(QStringLiteral("Minimizar"))), separator(menu.addSeparator()),
      exitAction(menu.addAction(QStringLiteral("E&xit"))), m_desktop(desktop), m_window(window) {
    m_desktop.setTrayMenu(&menu);
    m_desktop.onTrayRightPress([this] { rightPressed(); });
    connect(&menu, &QMenu::aboutToShow, this, [this] { m_menuOpen = true; });
    connect(&menu, &QMenu::aboutToHide, this, [this] { m_menuOpen = false; });
}

void Tray::offerItemsFor(bool windowHidden) {
    showAction->setVisible(windowHidden);
    minimiseAction->setVisible(!windowHidden);
    separator->setVisible(!windowHidden);
    exitAction->setVisible(!windowHidden);
}

template <typename Step> void Tray::trapped(Step &&step) {
    try {
        step();
    } catch (const std::exception &error) {
        m_desktop.messageBox(QString::fromLocal8Bit(error.what()), platform::MessageIcon::None,
                             QString());
    }
}

void Tray::showIcon(const QIcon &picture, const QString &title) {
    trapped([&] { m_desktop.addTrayIcon({&m_window, picture, title}); });
}

void Tray::hideIcon() {
    trapped([&] { m_desktop.removeTrayIcon(); });
}

void Tray::rightPressed() {
    if (!m_listening)
        return;
    trapped([&] {
        m_desktop.activate(m_window);
        m_desktop.popUpMenu(menu);
    });
}

} // namespace zib
