#include "fake_desktop.h"

#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

namespace zib::fakes {

float Clock::secondsSinceMidnight() {
    ++reads;
    return now;
}

void Clock::processEvents(double seconds) {
    ++pumps;
    waits.push_back(seconds);
    if (dispatchQtEvents)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (handler)
        handler();
    advance(step);
}

void Clock::advance(float seconds) {
    now += seconds;
    if (now >= 86400.0f)
        now -= 86400.0f;
}

Desktop::Desktop() {
    fakeClock.dispatchQtEvents = true;
}

void Desktop::log(const QString &call) {
    calls << call;
    if (!throwIn.isEmpty() && call.startsWith(throwIn))
        throw platform::RuntimeError(QStringLiteral("Error in ") + throwIn);
}

void Desktop::showWindow(QWidget &window) {
    log(QStringLiteral("show"));
    window.show();
}

void Desktop::hideWindow(QWidget &window) {
    log(QStringLiteral("hide"));
    window.hide();
}

void Desktop::setPinned(QWidget &, bool on) {
    log(on ? QStringLiteral("pin") : QStringLiteral("unpin"));
}

void Desktop::startMove(QWidget &) {
    log(QStringLiteral("move"));
}

void Desktop::activate(QWidget &) {
    log(QStringLiteral("activate"));
}

void Desktop::setTakesFocus(QWidget &, bool on) {
    log(on ? QStringLiteral("takes focus") : QStringLiteral("refuses focus"));
}

bool Desktop::insertIntoFocusedWindow(const QString &text) {
    log(QStringLiteral("paste ") + text);
    return pasteSends;
}

void Desktop::onRestoredByDesktop(QWidget &, std::function<void()> command) {
    restoreCommand = std::move(command);
}

void Desktop::setTrayMenu(QMenu *menu) {
    log(QStringLiteral("tray menu ") + (menu ? menu->title() : QString()));
}

bool Desktop::addTrayIcon(const platform::TrayIcon &icon) {
    log(QStringLiteral("tray add ") + icon.toolTip);
    lastAdded = icon;
    return !std::exchange(iconShown, true);
}

bool Desktop::removeTrayIcon() {
    log(QStringLiteral("tray remove"));
    return std::exchange(iconShown, false);
}

void Desktop::onTrayRightPress(std::function<void()> handler) {
    trayHandler = std::move(handler);
}

void Desktop::popUpMenu(QMenu &menu) {
    QStringList items;
    QAction *chosen = nullptr;
    for (QAction *action : menu.actions()) {
        if (!action->isVisible())
            continue;
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->isSeparator() && action->text() == choice)
            chosen = action;
    }
    log(QStringLiteral("popup ") + items.join(QLatin1Char('|')));
    offered = items;
    if (chosen)
        chosen->trigger();
}

void Desktop::messageBox(const QString &text, platform::MessageIcon icon, const QString &title) {
    log(QStringLiteral("box"));
    if (onMessageBox)
        onMessageBox();
    boxes << text + QLatin1Char('|') +
                 QString::number(icon == platform::MessageIcon::Information ? 64 : 0) +
                 QLatin1Char('|') + title;
}

void Desktop::endProgram() {
    log(QStringLiteral("end"));
}

} // namespace zib::fakes
