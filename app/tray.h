#pragma once

#include "platform/desktop.h"
#include "widgets/menu.h"

#include <QObject>

class QAction;

namespace zib {

// The window's icon in the notification area and the menu it offers. While the window is in
// the tray, a right press on the icon brings the window forward and pops the menu up.
class Tray : public QObject {
    Q_OBJECT

public:
    // The menu is the window's child, named "trayMenu", its items "showAction",
    // "minimiseAction" and "exitAction".
    Tray(platform::Desktop &desktop, QWidget &window);

    // Chosen in the menu.
    QAction &showAction() const { return *m_showAction; }
    QAction &minimiseAction() const { return *m_minimiseAction; }
    QAction &exitAction() const { return *m_exitAction; }

    // The items of a hidden window ("Mostrar" alone) or of a shown one (all but "Mostrar").
    void offerItemsFor(bool windowHidden);

    // From now on a right press on the icon opens the menu; a second call changes nothing.
    void listen() { m_listening = true; }
    void stopListening() { m_listening = false; }
    bool listening() const { return m_listening; }
    // From the menu's aboutToShow to its aboutToHide, however the tray shows it.
    bool menuOpen() const { return m_menuOpen; }

    // Shows the icon with `picture` and a tooltip of `title`; while it shows, a second show
    // is refused without a word.
    void showIcon(const QIcon &picture, const QString &title);
    void hideIcon();

private:
    void rightPressed();

    platform::Desktop &m_desktop;
    QWidget &m_window;
    widgets::LeftButtonMenu *const m_menu;
    QAction *const m_showAction;
    QAction *const m_minimiseAction;
    QAction *const m_separator;
    QAction *const m_exitAction;
    bool m_listening = false;
    bool m_menuOpen = false;
};

} // namespace zib
