#include "platform/clipboard.h"

#include "clipkeeper/report.h"
#include "platform/x11/windowmanager.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

#include <string>

namespace zib::platform {

namespace {

// The keeper's X side answers in a few milliseconds, and its Wayland side in a few round
// trips; where it must wait for the focus of a window of its own, it gives up after 3 s.
constexpr auto kKeeperWait = std::chrono::milliseconds(5000);

QString &copiedText() {
    static QString text;
    return text;
}

// The session the clipboard was made in, for the hand-off at the end.
SessionKind session = SessionKind::X11;

// The copied text waits for a window of the program to have the focus: natively it is not on
// the clipboard yet; under XWayland it is, but not yet on the Wayland side.
bool waitingForFocus = false;

// Natively a compositor cancels a copy made without an input serial at once: a window it marks
// active before its seat has a keyboard has none to give. A loss this soon after the copy is
// that, not another program's copy, and the copy is made again at the next activation.
constexpr qint64 kCancelledWithinMs = 500;
QElapsedTimer sinceNativeCopy;

void watchForCancelledCopies();
void checkBridgeLater(const QString &text, int attempt);
void copyToSession(const QString &text);

// Under XWayland the compositor's bridge mirrors each side's copy onto the other, and KWin's
// at times drops one: X programs then find a clipboard that offers nothing at all, or one
// that offers again the text copied before. Another program's copy offers text of its own.
QString previousText;
constexpr int kBridgeChecks = 3;
constexpr int kBridgeCheckDelaysMs[kBridgeChecks] = {1000, 2000, 3000};
quint64 copyGeneration = 0;

void putOnClipboard(const QString &text) {
    // Qt offers text/plain as UTF8_STRING, STRING and TEXT too; the keeper offers the same.
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    if (session == SessionKind::NativeWayland) {
        sinceNativeCopy.start();
        watchForCancelledCopies();
    }
}

void putWaitingText() {
    if (!waitingForFocus)
        return;
    waitingForFocus = false;
    const QString &text = copiedText();
    // Under XWayland only while the text is still ours: another program may have copied.
    if (!text.isEmpty() &&
        (session == SessionKind::NativeWayland || QGuiApplication::clipboard()->ownsClipboard()))
        putOnClipboard(text);
}

// The window's activation: the focus coming to it, or the first key or button on it, which
// brings the input serial a compositor asks of a copy.
class Activation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::WindowActivate:
            if (waitingForFocus)
                QTimer::singleShot(0, qGuiApp, putWaitingText);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void putAgainOnFocus() {
    static bool connected = false;
    waitingForFocus = true;
    if (connected)
        return;
    connected = true;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow *focus) {
        if (focus)
            putWaitingText();
    });
    qGuiApp->installEventFilter(new Activation(qGuiApp));
}

void watchForCancelledCopies() {
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    QObject::connect(
        QGuiApplication::clipboard(), &QClipboard::changed, qGuiApp, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && !copiedText().isEmpty() &&
                !QGuiApplication::clipboard()->ownsClipboard() && sinceNativeCopy.isValid() &&
                sinceNativeCopy.elapsed() < kCancelledWithinMs)
                putAgainOnFocus();
        });
}

// `windowless`: where the keeper would need a window of its own for the Wayland side, it leaves
// that side to the program's window, which the copy then waits for.
HandOff startKeeper(const QString &text, bool windowless) {
    // Natively on Wayland no window is named: the keeper sets the compositor's selection.
    quint32 owner = 0;
    if (session != SessionKind::NativeWayland) {
        owner = x11::ownClipboardWindow();
        if (owner == 0)
            return HandOff::NotOwned;
    }
    // A copy while the program runs on reaps the started keeper; the hand-off at the end
    // leaves it to init and ends without waiting for it.
    const clipkeeper::Launch launch = clipkeeper::launchKeeper(
        clipkeeper::keeperBesideExecutable(),
        clipkeeper::HandOff{owner, text.toUtf8().toStdString(), windowless}, kKeeperWait,
        windowless ? clipkeeper::Caller::RunsOn : clipkeeper::Caller::Ending);
    if (!launch.started)
        return HandOff::NoKeeper;
    if (!launch.report)
        return HandOff::Failed;
    if (launch.report->x.state == clipkeeper::SideState::Refused)
        return HandOff::NotOwned;
    return clipkeeper::holdsEverywhere(*launch.report) ? HandOff::Kept : HandOff::Failed;
}

} // namespace

QtClipboard::QtClipboard(SessionKind kind) {
    session = kind;
}

namespace {

void copyAgain(const QString &text, int attempt) {
    ++copyGeneration;
    checkBridgeLater(text, attempt + 1);
    copyToSession(text);
}

// Reads the X clipboard as another X program would, and makes the copy again where the
// bridge lost it.
void checkBridge(const QString &text, int attempt, quint64 generation) {
    if (generation != copyGeneration || copiedText() != text)
        return; // copied again since
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard()) {
        // Qt ignores a loss stamped with its own time, as KWin's bridge stamps a claim of X's
        // side for the Wayland selection: the server's owner tells.
        if (x11::ownClipboardWindow() == 0)
            copyAgain(text, attempt);
        else
            checkBridgeLater(text, attempt + 1);
        return;
    }
    const QMimeData *offered = clipboard->mimeData(QClipboard::Clipboard);
    const bool empty = !offered || offered->formats().isEmpty();
    const QString shown = offered ? offered->text() : QString();
    if (shown == text) {
        checkBridgeLater(text, attempt + 1);
        return;
    }
    if (empty || (!previousText.isEmpty() && shown == previousText))
        copyAgain(text, attempt);
}

void checkBridgeLater(const QString &text, int attempt) {
    if (session != SessionKind::XWayland || attempt >= kBridgeChecks)
        return;
    const quint64 generation = copyGeneration;
    QTimer::singleShot(kBridgeCheckDelaysMs[attempt], qGuiApp,
                       [text, attempt, generation] { checkBridge(text, attempt, generation); });
}

// Natively a copy without the focus has no input serial, and the compositor ignores it.
void copyToSession(const QString &text) {
    waitingForFocus = false;
    const bool focused = QGuiApplication::focusWindow() != nullptr;
    if (session != SessionKind::NativeWayland || focused)
        putOnClipboard(text);
    if (focused || session == SessionKind::X11)
        return;
    // The keeper sets the Wayland side through the compositor's clipboard control, and under
    // XWayland takes the X side over, until the program copies again. Where there is no such
    // control, the copy waits for the focus: a window of the keeper's would take it first.
    if (startKeeper(text, true) != HandOff::Kept)
        putAgainOnFocus();
}

} // namespace

void QtClipboard::setText(const QString &text) {
    if (text != copiedText())
        previousText = copiedText();
    copiedText() = text;
    ++copyGeneration;
    checkBridgeLater(text, 0);
    copyToSession(text);
}

HandOff handOffClipboard() {
    const QString &text = copiedText();
    if (!qGuiApp || text.isEmpty() || !QGuiApplication::clipboard()->ownsClipboard())
        return HandOff::NotOwned;
    return startKeeper(text, false);
}

} // namespace zib::platform
