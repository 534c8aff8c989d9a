#pragma once

// A recording fake of the desktop: every call lands in `calls` in order. The window calls also show
// and hide the real widget, so a form driven through the fake loads and paints as usual.

#include "platform/desktop.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace zib::fakes {

// A clock the test drives, on which time passes in steps and never by itself: each time the
// event loop comes round while a timer is armed on it is a pump, which runs `handler`, moves
// the time on by `step` and runs the timers due by then. A second of startup passes in four
// pumps, without sleeping.
class Clock : public QObject, public platform::Clock {
public:
    static constexpr std::chrono::milliseconds kStart{100000};

    explicit Clock(std::chrono::milliseconds step = std::chrono::milliseconds(250)) : step(step) {}

    std::chrono::milliseconds step;
    int pumps = 0;
    std::function<void()> handler; // runs inside each pump, before the time moves on

    std::chrono::milliseconds now() const override { return m_now; }
    void callAfter(std::chrono::milliseconds delay, QObject *receiver,
                   std::function<void()> due) override;
    // Moves the time on at once, as a handler that takes that long would; what falls due runs
    // at the end of the pump.
    void advance(std::chrono::milliseconds by) { m_now += by; }
    // Timers armed whose receiver still lives.
    int armed() const;
    // Runs the event loop until no timer is armed; false if one still is after `most` pumps.
    bool runOut(int most = 1000);

private:
    struct Timer {
        std::chrono::milliseconds due;
        QPointer<QObject> receiver;
        std::function<void()> call;
    };
    void pump();
    void postPump();

    std::chrono::milliseconds m_now = kStart;
    std::vector<Timer> m_timers; // in the order they were armed
    bool m_pumpPosted = false;
};

class RecordingClipboard : public platform::IClipboard {
public:
    QStringList calls; // "set TEXT", "image WIDTHxHEIGHT"
    void setText(const QString &text) override { calls << QStringLiteral("set ") + text; }
    void setImage(const QImage &picture) override {
        calls << QStringLiteral("image %1x%2").arg(picture.width()).arg(picture.height());
    }
};

// What the window had a screen reader told, in order.
class RecordingAnnouncer : public platform::Announcer {
public:
    QStringList said;
    void announce(QWidget &, const QString &text) override { said << text; }
};

class Desktop : public platform::Desktop {
public:
    QStringList calls;
    QStringList boxes; // "text|icon|title" of each message box, icon 0 none, 64 information
    std::function<void()> onMessageBox; // runs while the box would be open
    bool pinnable = true;
    bool reachable = true; // a tray or a window manager can bring a hidden window back
    bool trayShows = true; // a tray shows icons now
    platform::InsertionReach reach = platform::InsertionReach::Everywhere;
    bool pasteSends = true;                 // what insertIntoFocusedWindow answers
    platform::OtherWindow otherFocused = 0; // what focusedOtherWindow answers
    bool focusReturns = true;               // what canReturnFocus answers
    Clock fakeClock;
    RecordingClipboard fakeClipboard;
    RecordingAnnouncer fakeAnnouncer;
    platform::IClipboard *realClipboard = nullptr; // used in place of fakeClipboard when set
    std::function<void()> restoreCommand;
    // The item a user picks in the next pop-up menus, by its text; empty closes them with no
    // choice. What each offered is noted in `offered`.
    QString choice;
    QStringList offered;

    bool iconShown = false;
    platform::TrayIcon lastAdded;
    std::function<void()> trayHandler; // what the icon's right presses reach

    void showWindow(QWidget &window) override;
    void hideWindow(QWidget &window) override;
    void setPinned(QWidget &window, bool on) override;
    void startMove(QWidget &window) override;
    void activate(QWidget &window) override;
    bool canPinWindows() const override { return pinnable; }
    bool canBringBack() const override { return reachable; }
    bool trayShowsIcons() const override { return trayShows; }
    platform::InsertionReach insertionReach() const override { return reach; }
    void setTakesFocus(QWidget &window, bool on) override;
    bool insertIntoFocusedWindow(const QString &text) override;
    platform::OtherWindow focusedOtherWindow() const override { return otherFocused; }
    bool canReturnFocus() const override { return focusReturns; }
    // Logged as "focus back to N"; `then` runs at once.
    void returnFocus(platform::OtherWindow window, std::function<void()> then) override;
    void onRestoredByDesktop(QWidget &window, std::function<void()> command) override;
    void setTrayMenu(QMenu *menu) override;
    bool addTrayIcon(const platform::TrayIcon &icon) override;
    bool removeTrayIcon() override;
    void onTrayRightPress(std::function<void()> handler) override;
    void popUpMenu(QMenu &menu) override;
    void messageBox(const QString &text, platform::MessageIcon icon, const QString &title) override;
    platform::Announcer &announcer() override { return fakeAnnouncer; }
    platform::Clock &clock() override { return fakeClock; }
    platform::IClipboard &clipboard() override {
        return realClipboard ? *realClipboard : fakeClipboard;
    }
    void endProgram() override;

    // The tray icon reports a right press on it.
    void trayRightPress() {
        if (trayHandler)
            trayHandler();
    }

private:
    void log(const QString &call);
};

} // namespace zib::fakes
