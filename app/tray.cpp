#include "app/tray.h"

#include <QAction>

#include <exception>

namespace zib {

Tray::Tray(platform::Desktop &desktop, QWidget &window)
    : showAction(menu.addAction(QStringLiteral("Mostrar"))),
      minimiseAction(menu.addAction(QStringLiteral("Minimizar"))), separator(menu.addSeparator()),
      exitAction(menu.addAction(QStringLiteral("E&xit"))), m_desktop(desktop), m_window(window) {
    m_desktop.setTrayMenu(&menu);
    m_desktop.onTrayEvent([this](platform::TrayEvent event) { iconPressed(event); });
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

void Tray::showIcon(qint64 identifier, const QIcon &picture, const QString &title) {
    m_icon = {&m_window, identifier, picture, title.left(kTipLength)};
    trapped([&] { m_desktop.addTrayIcon(m_icon); });
}

void Tray::hideIcon() {
    trapped([&] { m_desktop.removeTrayIcon(m_icon); });
}

void Tray::iconPressed(platform::TrayEvent event) {
    if (!m_listening || event != platform::TrayEvent::RightPress)
        return;
    trapped([&] {
        m_desktop.activate(m_window);
        m_desktop.popUpMenu(menu);
    });
}

} // namespace zib
