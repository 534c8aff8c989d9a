#include "platform/qtdesktop.h"

#include "platform/clipboard.h"
#include "platform/x11/trayiconcover.h"
#include "platform/x11/windowmanager.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <utility>

namespace zib::platform {

namespace {

constexpr const char *kPlaced = "zibPlaced";

// How long a pick by keys waits for the focus to go back to the window it was noted in.
constexpr std::chrono::milliseconds kFocusReturnWait{3000};

// Without a tray Qt's own tray code connects by name to a signal only its X11 platform has,
// and warns at every start on Wayland: there an icon is shown only where a tray is found.
bool mayShowIcon(SessionKind session) {
    return session != SessionKind::NativeWayland || QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace

// ---- QtClock

std::chrono::milliseconds QtClock::now() const {
    return std::chrono::milliseconds(QDeadlineTimer::current(Qt::PreciseTimer).deadline());
}

void QtClock::callAfter(std::chrono::milliseconds delay, QObject *receiver,
                        std::function<void()> due) {
    QTimer::singleShot(delay, Qt::PreciseTimer, receiver, std::move(due));
}

// ---- QtDesktop

QtDesktop::QueuedClipboard::QueuedClipboard(InsertionQueue &queue, IClipboard &clipboard)
    : m_queue(queue), m_clipboard(clipboard) {
    // The queue sets a text it held back before it says it is done: a picture copied later
    // comes after it.
    QObject::connect(&m_queue, &InsertionQueue::finished, &m_queue, [this] {
        if (!m_waitingPicture.isNull())
            m_clipboard.setImage(std::exchange(m_waitingPicture, QImage()));
    });
}

void QtDesktop::QueuedClipboard::setText(const QString &text) {
    m_waitingPicture = QImage();
    m_queue.setClipboardText(text);
}

void QtDesktop::QueuedClipboard::setImage(const QImage &picture) {
    if (m_queue.busy())
        m_waitingPicture = picture;
    else
        m_clipboard.setImage(picture);
}

QtDesktop::QtDesktop(Clock *clock, Announcer *announcer)
    : m_ownClock(clock ? nullptr : std::make_unique<QtClock>()),
      m_clock(clock ? clock : m_ownClock.get()),
      m_announcer(announcer ? announcer : &m_accessibleAnnouncer), m_session(sessionKind()),
      m_clipboard(m_session),
      m_insertions([this](const QString &text) { m_clipboard.setText(text); }),
      m_queuedClipboard(m_insertions, m_clipboard), m_cover(new TrayIconCover(this)) {
    // An icon that a panel covers whole is a tray gone for the user.
    connect(m_cover, &TrayIconCover::coveredChanged, this, &QtDesktop::trayChanged);
    // Qt's X11 platform says when a tray comes or goes (it docks its icons again itself);
    // the signal is not public API, so it is looked up by name on that platform alone.
    auto *native = QGuiApplication::platformName() == QLatin1String("xcb")
                       ? reinterpret_cast<QObject *>(QGuiApplication::platformNativeInterface())
                       : nullptr;
    if (native) {
        const int changed =
            native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)");
        if (changed >= 0)
            connect(native, native->metaObject()->method(changed), this,
                    metaObject()->method(metaObject()->indexOfSlot("trayChanged()")));
    }
    connect(&m_insertions, &InsertionQueue::insertionFailed, this, &QtDesktop::tellNotInserted);
}

void QtDesktop::tellNotInserted(const QString &text) {
    // The user types in another window: a note that takes no focus (from the tray where the
    // icon shows, else a tool tip under the window), and the same words for a screen reader.
    const QString note = QStringLiteral("No se escribió «%1» en la ventana activa.").arg(text);
    QWidget *window = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets())
        if (candidate->isVisible() && candidate->isWindow() &&
            candidate->windowType() == Qt::Window)
            window = candidate;
    if (m_tray && m_trayWanted && QSystemTrayIcon::supportsMessages())
        m_tray->showMessage(QStringLiteral("ZIB"), note, QSystemTrayIcon::Warning);
    else if (window)
        QToolTip::showText(window->geometry().bottomLeft(), note, window, {}, 8000);
    if (QWidget *reader = window ? window : m_trayWindow.data())
        m_announcer->announce(*reader, note);
}

QtDesktop::~QtDesktop() {
    delete m_tray;
}

void QtDesktop::showWindow(QWidget &window) {
    if (!window.property(kPlaced).toBool()) {
        window.setProperty(kPlaced, true);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            window.move(screen->geometry().center() -
                        QPoint(window.width() / 2, window.height() / 2));
    }
    if (m_iconified == &window) {
        m_iconified = nullptr;
        x11::keepOutOfTaskbar(&window);
        window.showNormal();
    } else {
        if (!window.isVisible())
            x11::keepOutOfTaskbar(&window);
        window.show();
    }
    // A frameless window that code maps gets no focus from openbox by itself; Qt asks for
    // it once the window is mapped.
    activate(window);
}

bool QtDesktop::trayShows(const QWidget *window) const {
    if (m_trayWanted && m_trayWindow == window)
        return trayReachable();
    return true; // no icon: nothing to reach the window through
}

bool QtDesktop::trayReachable() const {
    return QSystemTrayIcon::isSystemTrayAvailable() && !m_cover->covered();
}

bool QtDesktop::trayShowsIcons() const {
    return trayReachable();
}

bool QtDesktop::canBringBack() const {
    return QSystemTrayIcon::isSystemTrayAvailable() || windowManagerIconifies();
}

bool QtDesktop::windowManagerIconifies() const {
    // sway's XWayland lists _NET_WM_STATE_HIDDEN and ignores every request to iconify.
    return m_session != SessionKind::NativeWayland &&
           x11::windowManagerSupports("_NET_WM_ACTION_MINIMIZE", true);
}

void QtDesktop::iconify(QWidget &window) {
    m_iconified = &window;
    x11::setNetWmStates(&window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, false);
    window.showMinimized();
}

void QtDesktop::hideWindow(QWidget &window) {
    if (window.isVisible() && !trayShows(&window) && windowManagerIconifies()) {
        // Hidden behind an icon nobody can see, the program could never be reached again.
        iconify(window);
        return;
    }
    window.hide();
}

void QtDesktop::trayChanged() {
    QWidget *window = m_trayWindow;
    if (!m_trayWanted || !window)
        return;
    const bool available = trayReachable();
    if (!available && !window->isVisible() && windowManagerIconifies()) {
        // The tray went away with the window behind its icon: the window list takes over.
        iconify(*window);
    } else if (available && m_iconified == window && window->isMinimized()) {
        // A tray is back and shows the icon again: the window goes back behind it.
        m_iconified = nullptr;
        window->hide();
    }
}

void QtDesktop::setPinned(QWidget &window, bool on) {
    // QWidget::setWindowFlags would hide a shown window, and on X11 a change of the flag on
    // the QWindow makes Qt build a new native window at the next show, which loses the states
    // the program set. So the widget keeps the flag for itself and X11 gets the state directly.
    window.overrideWindowFlags(window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
    if (x11::setAbove(&window, on))
        return;
    if (QWindow *handle = window.windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
}

void QtDesktop::startMove(QWidget &window) {
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // The window manager's move grabs the keyboard, which the window the user types in takes
    // as a loss of the focus: a window that leaves the focus there moves itself.
    // A click already over (a tap, a synthetic click) moves nothing: a window manager asked
    // after the release would take the pointer with no button held.
    if (!x11::leftButtonHeld())
        return;
    QWindow *handle = window.windowHandle();
    if (takesFocus(window) && handle && handle->startSystemMove()) {
        m_moveAsked = handle;
        handle->installEventFilter(this);
        return;
    }
    // No window manager to ask: follow the pointer until the button is released.
    m_following = &window;
    m_grabOffset = QCursor::pos() - window.pos();
    window.installEventFilter(this);
    window.grabMouse();
}

void QtDesktop::activate(QWidget &window) {
    if (!window.isVisible())
        return;
    window.raise();
    if (takesFocus(window))
        window.activateWindow();
}

InsertionReach QtDesktop::insertionReach() const {
    return platform::insertionReach(m_session);
}

void QtDesktop::setTakesFocus(QWidget &window, bool on) {
    platform::setTakesFocus(window, on);
    // Qt writes the native window's _NET_WM_STATE anew with a change of its flags, from the
    // QWindow's flags, which never hold the pin (see setPinned): the window manager is told
    // again.
    if (window.isVisible() && window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        x11::setAbove(&window, true);
}

bool QtDesktop::insertIntoFocusedWindow(const QString &text) {
    return m_insertions.insert(text);
}

OtherWindow QtDesktop::focusedOtherWindow() const {
    return x11::activeOtherWindow();
}

bool QtDesktop::canReturnFocus() const {
    return m_session == SessionKind::X11 && x11::windowManagerSupports("_NET_ACTIVE_WINDOW", false);
}

void QtDesktop::returnFocus(OtherWindow window, std::function<void()> then) {
    if (window)
        x11::requestActivation(quint32(window));
    // The window manager moves the focus in its own time; the text waits for it to leave
    // this program, since a paste key would reach this program's window before.
    const QDeadlineTimer deadline(kFocusReturnWait);
    auto *poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [poll, deadline, then = std::move(then)] {
        const bool ownFocus =
            x11::ownsKeyboardFocus().value_or(QGuiApplication::focusWindow() != nullptr);
        if (ownFocus && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        if (then)
            then();
    });
    poll->start();
}

bool QtDesktop::canPinWindows() const {
    return m_session != SessionKind::NativeWayland &&
           x11::windowManagerSupports("_NET_WM_STATE_ABOVE", true);
}

void QtDesktop::onRestoredByDesktop(QWidget &window, std::function<void()> command) {
    m_restoreCommand = std::move(command);
    window.installEventFilter(this);
}

bool QtDesktop::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_moveAsked && (event->type() == QEvent::MouseButtonPress ||
                                   event->type() == QEvent::MouseButtonRelease)) {
        // Once the window manager holds the pointer, the release goes to it, not here.
        if (event->type() == QEvent::MouseButtonRelease)
            x11::cancelMove(m_moveAsked);
        m_moveAsked->removeEventFilter(this);
        m_moveAsked = nullptr;
    }
    auto *window = qobject_cast<QWidget *>(watched);
    if (window && window == m_following) {
        if (event->type() == QEvent::MouseMove) {
            window->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() -
                         m_grabOffset);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_following = nullptr;
            window->releaseMouse();
        }
    }
    if (window && window == m_iconified && event->type() == QEvent::WindowStateChange &&
        !window->isMinimized() && m_restoreCommand) {
        // The desktop brought the window back: restore it as the tray menu would.
        QTimer::singleShot(0, this, [this, w = QPointer<QWidget>(window)] {
            if (w && m_iconified == w && m_restoreCommand)
                m_restoreCommand();
        });
    }
    return QObject::eventFilter(watched, event);
}

void QtDesktop::setTrayMenu(QMenu *menu) {
    m_menu = menu;
    if (m_tray)
        m_tray->setContextMenu(menu);
}

bool QtDesktop::addTrayIcon(const TrayIcon &icon) {
    if (!icon.window || m_trayWanted)
        return false;
    if (!m_tray) {
        // One icon for the life of the program, shown and hidden.
        m_tray = new QSystemTrayIcon(this);
        m_tray->setContextMenu(m_menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](auto reason) {
            if (reason == QSystemTrayIcon::Context && m_trayRightPress)
                m_trayRightPress();
        });
    }
    m_trayWindow = icon.window;
    m_tray->setIcon(icon.icon);
    m_tray->setToolTip(icon.toolTip);
    m_trayWanted = true;
    if (mayShowIcon(m_session)) {
        m_tray->show();
        m_cover->watchShownIcons();
    }
    return true;
}

bool QtDesktop::removeTrayIcon() {
    if (!m_trayWanted)
        return false;
    m_trayWanted = false;
    // Not at once: the request may come from inside the icon's own mouse handler, and hiding
    // the icon destroys the window that handler runs in.
    QTimer::singleShot(0, m_tray, [this] {
        if (!m_trayWanted)
            m_tray->hide();
    });
    return true;
}

void QtDesktop::onTrayRightPress(std::function<void()> handler) {
    m_trayRightPress = std::move(handler);
}

void QtDesktop::popUpMenu(QMenu &menu) {
    // A tray that has the menu attached shows it on the same press.
    if (!menu.isVisible() && !menu.isEmpty())
        menu.popup(QCursor::pos());
}

void QtDesktop::messageBox(const QString &text, MessageIcon icon, const QString &title) {
    QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information
                                                     : QMessageBox::NoIcon,
                    title.isEmpty() ? QStringLiteral("ZIB") : title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // The window speaks Spanish; Qt's own caption would be "OK" without a translation.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Aceptar"));
    box.exec();
}

void QtDesktop::endProgram() {
    QCoreApplication::exit(EXIT_SUCCESS);
}

} // namespace zib::platform
