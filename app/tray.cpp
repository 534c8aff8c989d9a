#include "app/tray.h"

#include <QAction>

namespace zib {

Tray::Tray(platform::Desktop &desktop, QWidget &window)
    : m_desktop(desktop), m_window(window),
      m_menu(new widgets::LeftButtonMenu(QStringLiteral("Opciones"), &window)),
      m_showAction(m_menu->addAction(QStringLiteral("Mostrar"))),
      m_minimiseAction(m_menu->addAction(QStringLiteral("Minimizar"))),
      m_separator(m_menu->addSeparator()),
      m_exitAction(m_menu->addAction(QStringLiteral("E&xit"))) {
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_showAction->setObjectName(QStringLiteral("showAction"));
    m_minimiseAction->setObjectName(QStringLiteral("minimiseAction"));
    m_exitAction->setObjectName(QStringLiteral("exitAction"));
    m_desktop.setTrayMenu(m_menu);
    m_desktop.onTrayRightPress([this] { rightPressed(); });
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_menuOpen = true; });
    connect(m_menu, &QMenu::aboutToHide, this, [this] { m_menuOpen = false; });
}

void Tray::offerItemsFor(bool windowHidden) {
    m_showAction->setVisible(windowHidden);
    m_minimiseAction->setVisible(!windowHidden);
    m_separator->setVisible(!windowHidden);
    m_exitAction->setVisible(!windowHidden);
}

void Tray::showIcon(const QIcon &picture, const QString &title) {
    m_desktop.addTrayIcon({&m_window, picture, title});
}

void Tray::hideIcon() {
    m_desktop.removeTrayIcon();
}

void Tray::rightPressed() {
    if (!m_listening)
        return;
    m_desktop.activate(m_window);
    m_desktop.popUpMenu(*m_menu);
}

} // namespace zib
