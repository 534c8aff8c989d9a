#include "platform/clipboard.h"

#include "clipkeeper/report.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <string>

#if ZIB_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace zib::platform {

namespace {

// The keeper's X side answers in a few milliseconds, and its Wayland side in a few round
// trips; where it must wait for the focus of a window of its own, it gives up after 3 s.
constexpr auto kKeeperWait = std::chrono::milliseconds(5000);

QString &copiedText() {
    static QString text;
    return text;
}

// An emptying not yet passed on to the clipboard: a text put there in the same step replaces it.
bool emptyingPending = false;

// The copied text waits for a window of the program to have the focus: natively it is not on
// the clipboard yet; under XWayland it is, but not yet on the Wayland side.
bool waitingForFocus = false;

bool nativeWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool underXWayland() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void putOnClipboard(const QString &text) {
    // Qt offers text/plain as UTF8_STRING, STRING and TEXT too; the keeper offers the same.
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void putAgainOnFocus() {
    static bool connected = false;
    waitingForFocus = true;
    if (connected)
        return;
    connected = true;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow *focus) {
        if (!focus || !waitingForFocus)
            return;
        waitingForFocus = false;
        const QString &text = copiedText();
        // Under XWayland only while the text is still ours: another program may have copied.
        if (!text.isEmpty() && (nativeWayland() || QGuiApplication::clipboard()->ownsClipboard()))
            putOnClipboard(text);
    });
}

// The window of this program that owns CLIPBOARD, asked of the server itself: Qt learns of a
// loss only once its event loop has run. 0 when another client owns it, or none does.
quint32 ownClipboardWindow() {
#if ZIB_HAVE_XCB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return 0;
    static const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    const xcb_atom_t clipboard = atom ? atom->atom : xcb_atom_t(XCB_NONE);
    std::free(atom);
    if (clipboard == XCB_NONE)
        return 0;
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
    std::free(reply);
    // Every id a client makes carries the base the server gave its connection.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    if (owner == XCB_NONE || (owner & ~setup->resource_id_mask) != setup->resource_id_base)
        return 0;
    return owner;
#else
    return 0;
#endif
}

} // namespace

namespace {

// `windowless`: where the keeper would need a window of its own for the Wayland side, it leaves
// that side to the program's window, which the copy then waits for.
HandOff startKeeper(const QString &text, bool windowless) {
    // Natively on Wayland no window is named: the keeper sets the compositor's selection.
    quint32 owner = 0;
    if (!nativeWayland()) {
        owner = ownClipboardWindow();
        if (owner == 0)
            return HandOff::NotOwned;
    }
    const clipkeeper::Launch launch = clipkeeper::launchKeeper(
        clipkeeper::keeperBesideExecutable(),
        clipkeeper::HandOff{owner, text.toUtf8().toStdString(), windowless}, kKeeperWait);
    if (!launch.started)
        return HandOff::NoKeeper;
    if (!launch.report)
        return HandOff::Failed;
    if (launch.report->x.state == clipkeeper::SideState::Refused)
        return HandOff::NotOwned;
    return clipkeeper::holdsEverywhere(*launch.report) ? HandOff::Kept : HandOff::Failed;
}

} // namespace

void QtClipboard::clear() {
    // On X11 an emptying and a text are two changes of owner, and a reader that asks between
    // them finds nothing. The emptying waits for the end of the step: a text that follows
    // takes its place, and an emptying alone still empties the clipboard.
    copiedText().clear();
    if (emptyingPending)
        return;
    emptyingPending = true;
    QTimer::singleShot(0, QGuiApplication::clipboard(), [] {
        if (!emptyingPending)
            return;
        emptyingPending = false;
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    });
}

void QtClipboard::setText(const QString &text) {
    emptyingPending = false;
    copiedText() = text;
    waitingForFocus = false;
    // Natively a copy without the focus has no input serial, and the compositor ignores it.
    const bool focused = QGuiApplication::focusWindow() != nullptr;
    if (!nativeWayland() || focused)
        putOnClipboard(text);
    if (focused || !(nativeWayland() || underXWayland()))
        return;
    // The keeper sets the Wayland side through the compositor's clipboard control, and under
    // XWayland takes the X side over, until the program copies again. Where there is no such
    // control, the copy waits for the focus: a window of the keeper's would take it first.
    if (startKeeper(text, true) != HandOff::Kept)
        putAgainOnFocus();
}

HandOff handOffClipboard() {
    const QString &text = copiedText();
    if (!qGuiApp || text.isEmpty() || !QGuiApplication::clipboard()->ownsClipboard())
        return HandOff::NotOwned;
    return startKeeper(text, false);
}

} // namespace zib::platform
