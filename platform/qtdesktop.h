#pragma once

// The desktop through Qt: the window manager's states on X11, one QSystemTrayIcon with its
// menu attached, QMessageBox, the monotonic clock and the event loop.

#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/insertion.h"
#include "platform/session.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QSystemTrayIcon;

namespace zib::platform {
class TrayIconCover;
}

namespace zib::platform {

// The monotonic clock of QDeadlineTimer, and QTimer's precise single shots.
class QtClock : public Clock {
public:
    std::chrono::milliseconds now() const override;
    void callAfter(std::chrono::milliseconds delay, QObject *receiver,
                   std::function<void()> due) override;
};

class QtDesktop final : public QObject, public Desktop {
    Q_OBJECT

public:
    // The clock is the monotonic one and the announcer Qt's accessibility, unless a test
    // passes its own.
    explicit QtDesktop(Clock *clock = nullptr, Announcer *announcer = nullptr);
    ~QtDesktop() override;

    void showWindow(QWidget &window) override;
    void hideWindow(QWidget &window) override;
    void setPinned(QWidget &window, bool on) override;
    void startMove(QWidget &window) override;
    void activate(QWidget &window) override;
    bool canPinWindows() const override;
    bool canBringBack() const override;
    bool trayShowsIcons() const override;
    InsertionReach insertionReach() const override;
    void setTakesFocus(QWidget &window, bool on) override;
    bool insertIntoFocusedWindow(const QString &text) override;
    OtherWindow focusedOtherWindow() const override;
    bool canReturnFocus() const override;
    void returnFocus(OtherWindow window, std::function<void()> then) override;
    void onRestoredByDesktop(QWidget &window, std::function<void()> command) override;

    void setTrayMenu(QMenu *menu) override;
    bool addTrayIcon(const TrayIcon &icon) override;
    bool removeTrayIcon() override;
    void onTrayRightPress(std::function<void()> handler) override;
    void popUpMenu(QMenu &menu) override;

    void messageBox(const QString &text, MessageIcon icon, const QString &title) override;
    Announcer &announcer() override { return *m_announcer; }
    Clock &clock() override { return *m_clock; }
    IClipboard &clipboard() override { return m_queuedClipboard; }
    void endProgram() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // A tray appeared or went away.
    void trayChanged();
    // An insertion's text did not reach the window (the reason is on stderr).
    void tellNotInserted(const QString &text);

private:
    void iconify(QWidget &window);
    bool windowManagerIconifies() const;
    bool trayShows(const QWidget *window) const;
    // A tray runs and the icon docked there is not covered whole.
    bool trayReachable() const;

    std::unique_ptr<Clock> m_ownClock;
    Clock *m_clock;
    AccessibleAnnouncer m_accessibleAnnouncer;
    Announcer *m_announcer;
    SessionKind m_session; // found once, before the clipboard that needs it
    QtClipboard m_clipboard;
    // A copy waits for the insertions under way (platform/insertion.h); a picture too, set
    // once the queue is done, unless a text copied after it takes its place.
    class QueuedClipboard : public IClipboard {
    public:
        QueuedClipboard(InsertionQueue &queue, IClipboard &clipboard);
        void setText(const QString &text) override;
        void setImage(const QImage &picture) override;

    private:
        InsertionQueue &m_queue;
        IClipboard &m_clipboard;
        QImage m_waitingPicture;
    };
    InsertionQueue m_insertions;
    QueuedClipboard m_queuedClipboard;
    QPointer<QMenu> m_menu;
    QSystemTrayIcon *m_tray = nullptr; // made at the first addTrayIcon
    QPointer<QWidget> m_trayWindow;    // the window the icon stands for
    bool m_trayWanted = false; // shown as far as the program knows; hiding waits for the loop
    TrayIconCover *m_cover;
    std::function<void()> m_trayRightPress;
    QPointer<QWidget> m_iconified; // iconified by hideWindow where no tray shows the icon
    std::function<void()> m_restoreCommand;
    QPointer<QWidget> m_following; // moved by the program itself: no window manager
    QPoint m_grabOffset;
    // The window manager was asked to move this window and has not been seen to take the
    // pointer: a release that still reaches the window calls the move off.
    QPointer<QWindow> m_moveAsked;
};

} // namespace zib::platform
