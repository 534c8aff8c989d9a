/*
 * Sequences the program's first moments through callbacks in m_steps, with waits timed by the
 * clock. One path shows the icon, then the window; the other polls for a tray and falls back to
 * the first at its deadline. Each wait has its own object in m_armed, so a new wait or cancel()
 * destroys the previous one.
 */
#include "app/startup.h"

#include "platform/desktop.h"

#include <algorithm>
#include <utility>

namespace zib {

Startup::Startup(platform::Clock &clock, StartupSteps steps, QObject *parent)
    : QObject(parent), m_clock(clock), m_steps(std::move(steps)) {}

void Startup::start() {
    m_steps.showIconAlone();
    after(kIconAlone, &Startup::endOfSecond);
}

void Startup::startBehindIcon() {
    m_trayDeadline = m_clock.now() + kTrayGrace;
    lookForTray();
}

void Startup::cancel() {
    m_armed.reset();
}

void Startup::after(std::chrono::milliseconds delay, void (Startup::*next)()) {
    m_armed = std::make_unique<QObject>();
    m_clock.callAfter(delay, m_armed.get(), [this, next] { (this->*next)(); });
}

void Startup::endOfSecond() {
    // A menu command runs after the menu has hidden, in the same event: the next look comes
    // after it.
    if (m_steps.menuOpen())
        return after(kAskAgain, &Startup::endOfSecond);
    m_armed.reset();
    m_steps.showWindow();
}

void Startup::lookForTray() {
    if (m_steps.trayShowsIcons()) {
        m_armed.reset();
        return m_steps.stayBehindIcon();
    }
    const auto left = m_trayDeadline - m_clock.now();
    if (left <= std::chrono::milliseconds(0))
        return start();
    // The shorter of the two, so that the last look falls at the deadline and not a whole interval
    // past it.
    after(std::min(left, kAskAgain), &Startup::lookForTray);
}

} // namespace zib
