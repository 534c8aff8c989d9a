#include "fake_desktop.h"

#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zib::fakes {

void Clock::callAfter(std::chrono::milliseconds delay, QObject *receiver,
                      std::function<void()> due) {
    m_timers.push_back({m_now + delay, receiver, std::move(due)});
    postPump();
}

int Clock::armed() const {
    return int(std::count_if(m_timers.begin(), m_timers.end(),
                             [](const Timer &timer) { return !timer.receiver.isNull(); }));
}

bool Clock::runOut(int most) {
    const int last = pumps + most;
    while (armed() > 0 && pumps < last)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return armed() == 0;
}

void Clock::postPump() {
    if (m_pumpPosted)
        return;
    m_pumpPosted = true;
    QTimer::singleShot(0, this, [this] { pump(); });
}

void Clock::pump() {
    m_pumpPosted = false;
    if (armed() == 0)
        return;
    ++pumps;
    if (handler)
        handler();
    m_now += step;
    // The earliest due first, those due at once in the order they were armed; a call may arm
    // another.
    for (;;) {
        m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                      [](const Timer &timer) { return timer.receiver.isNull(); }),
                       m_timers.end());
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer &a, const Timer &b) { return a.due < b.due; });
        if (next == m_timers.end() || next->due > m_now)
            break;
        const std::function<void()> call = std::move(next->call);
        m_timers.erase(next);
        call();
    }
    if (armed() > 0)
        postPump();
}

void Desktop::log(const QString &call) {
    calls << call;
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

void Desktop::returnFocus(platform::OtherWindow window, std::function<void()> then) {
    log(QStringLiteral("focus back to %1").arg(window));
    if (then)
        then();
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
