#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace zib::platform {
class Clock;
}

namespace zib {

// What the start does, in the window's own terms.
struct StartupSteps {
    std::function<void()> showIconAlone;  // the icon in the tray, the window hidden
    std::function<bool()> menuOpen;       // the tray menu is open: the wait holds
    std::function<void()> showWindow;     // as "Mostrar", pinned, the lists filled, (A) copied
    std::function<bool()> trayShowsIcons; // a tray shows icons now
    std::function<void()> stayBehindIcon; // filled, hidden behind the icon, nothing copied
};

// The start of the window, on the clock's timers from the event loop: the icon alone for a
// second, then the window. Whatever the event loop runs meanwhile (a tray command) runs
// before the next step; an open tray menu holds the second until it closes.
class Startup : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kIconAlone{1000};
    // How long a start behind the icon waits for a tray before it starts as usual.
    static constexpr std::chrono::milliseconds kTrayGrace{5000};
    // How often a held second or a missing tray is asked again.
    static constexpr std::chrono::milliseconds kAskAgain{250};

    Startup(platform::Clock &clock, StartupSteps steps, QObject *parent = nullptr);

    // The icon alone now; the window once the second has passed and no menu is open.
    void start();
    // Behind the icon, as the session's autostart starts; where no tray shows icons within
    // kTrayGrace, start().
    void startBehindIcon();
    // No further step runs: the program is ending.
    void cancel();

private:
    void after(std::chrono::milliseconds delay, void (Startup::*next)());
    void endOfSecond();
    void lookForTray();

    platform::Clock &m_clock;
    StartupSteps m_steps;
    // The receiver of the armed timer: deleting it disarms the timer.
    std::unique_ptr<QObject> m_armed;
    std::chrono::milliseconds m_trayDeadline{0};
};

} // namespace zib
