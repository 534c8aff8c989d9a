#include "platform/clipboard.h"

#include "clipkeeper/report.h"
#include "platform/x11/windowmanager.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <string>

namespace zib::platform {

namespace {

// The keeper's X side answers in a few milliseconds, and its Wayland side in a few round
// trips; where it must wait for the focus of a window of its own, it gives up after 3 s.
constexpr auto kKeeperWait = std::chrono::milliseconds(5000);

// A copy as it goes on the clipboard: a text, or a picture's PNG bytes alone.
struct Copy {
    QString text;
    QByteArray png; // a picture when not empty
    bool isPicture() const { return !png.isEmpty(); }
    bool isEmpty() const { return text.isEmpty() && png.isEmpty(); }
    bool operator==(const Copy &other) const { return text == other.text && png == other.png; }
    bool operator!=(const Copy &other) const { return !(*this == other); }
};

const QString kPngType = QStringLiteral("image/png");

Copy &lastCopy() {
    static Copy copy;
    return copy;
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
void checkBridgeLater(const Copy &copy, int attempt);
void copyToSession(const Copy &copy);

// Under XWayland the compositor's bridge mirrors each side's copy onto the other, and KWin's
// at times drops one: X programs then find a clipboard that offers nothing at all, or one
// that offers again the copy made before. Another program's copy offers one of its own.
Copy previousCopy;
constexpr int kBridgeChecks = 3;
constexpr int kBridgeCheckDelaysMs[kBridgeChecks] = {1000, 2000, 3000};
quint64 copyGeneration = 0;

QMimeData *mimeDataOf(const Copy &copy) {
    auto *data = new QMimeData;
    if (copy.isPicture()) {
        // Under its own type alone: setImageData would offer every format Qt writes.
        data->setData(kPngType, copy.png);
        return data;
    }
    // Qt offers text/plain as UTF8_STRING, STRING and TEXT too; the keeper offers the same.
    data->setText(copy.text);
    data->setData(QStringLiteral("text/plain;charset=utf-8"), copy.text.toUtf8());
    return data;
}

// What another program's paste of the copy's kind would get from the clipboard now.
Copy offeredNow(const QMimeData *offered, const Copy &like) {
    if (!offered)
        return {};
    return like.isPicture() ? Copy{{}, offered->data(kPngType)} : Copy{offered->text(), {}};
}

void putOnClipboard(const Copy &copy) {
    QGuiApplication::clipboard()->setMimeData(mimeDataOf(copy), QClipboard::Clipboard);
    if (session == SessionKind::NativeWayland) {
        sinceNativeCopy.start();
        watchForCancelledCopies();
    }
}

void putWaitingText() {
    if (!waitingForFocus)
        return;
    waitingForFocus = false;
    const Copy &copy = lastCopy();
    // Under XWayland only while the copy is still ours: another program may have copied.
    if (!copy.isEmpty() &&
        (session == SessionKind::NativeWayland || QGuiApplication::clipboard()->ownsClipboard()))
        putOnClipboard(copy);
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
            if (mode == QClipboard::Clipboard && !lastCopy().isEmpty() &&
                !QGuiApplication::clipboard()->ownsClipboard() && sinceNativeCopy.isValid() &&
                sinceNativeCopy.elapsed() < kCancelledWithinMs)
                putAgainOnFocus();
        });
}

// `windowless`: where the keeper would need a window of its own for the Wayland side, it leaves
// that side to the program's window, which the copy then waits for.
HandOff startKeeper(const Copy &copy, bool windowless) {
    // Natively on Wayland no window is named: the keeper sets the compositor's selection.
    quint32 owner = 0;
    if (session != SessionKind::NativeWayland) {
        owner = x11::ownClipboardWindow();
        if (owner == 0)
            return HandOff::NotOwned;
    }
    // A copy while the program runs on reaps the started keeper; the hand-off at the end
    // leaves it to init and ends without waiting for it.
    const QByteArray data = copy.isPicture() ? copy.png : copy.text.toUtf8();
    const clipkeeper::Launch launch = clipkeeper::launchKeeper(
        clipkeeper::keeperBesideExecutable(),
        clipkeeper::HandOff{owner, data.toStdString(), windowless,
                            copy.isPicture() ? clipkeeper::Payload::Png
                                             : clipkeeper::Payload::Text},
        kKeeperWait, windowless ? clipkeeper::Caller::RunsOn : clipkeeper::Caller::Ending);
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

void copyAgain(const Copy &copy, int attempt) {
    ++copyGeneration;
    checkBridgeLater(copy, attempt + 1);
    copyToSession(copy);
}

// Reads the X clipboard as another X program would, and makes the copy again where the
// bridge lost it.
void checkBridge(const Copy &copy, int attempt, quint64 generation) {
    if (generation != copyGeneration || lastCopy() != copy)
        return; // copied again since
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard()) {
        // Qt ignores a loss stamped with its own time, as KWin's bridge stamps a claim of X's
        // side for the Wayland selection: the server's owner tells.
        if (x11::ownClipboardWindow() == 0)
            copyAgain(copy, attempt);
        else
            checkBridgeLater(copy, attempt + 1);
        return;
    }
    const QMimeData *offered = clipboard->mimeData(QClipboard::Clipboard);
    const bool empty = !offered || offered->formats().isEmpty();
    if (offeredNow(offered, copy) == copy) {
        checkBridgeLater(copy, attempt + 1);
        return;
    }
    if (empty || (!previousCopy.isEmpty() && offeredNow(offered, previousCopy) == previousCopy))
        copyAgain(copy, attempt);
}

void checkBridgeLater(const Copy &copy, int attempt) {
    if (session != SessionKind::XWayland || attempt >= kBridgeChecks)
        return;
    const quint64 generation = copyGeneration;
    QTimer::singleShot(kBridgeCheckDelaysMs[attempt], qGuiApp,
                       [copy, attempt, generation] { checkBridge(copy, attempt, generation); });
}

// Natively a copy without the focus has no input serial, and the compositor ignores it.
void copyToSession(const Copy &copy) {
    waitingForFocus = false;
    const bool focused = QGuiApplication::focusWindow() != nullptr;
    if (session != SessionKind::NativeWayland || focused)
        putOnClipboard(copy);
    if (focused || session == SessionKind::X11)
        return;
    // The keeper sets the Wayland side through the compositor's clipboard control, and under
    // XWayland takes the X side over, until the program copies again. Where there is no such
    // control, the copy waits for the focus: a window of the keeper's would take it first.
    if (startKeeper(copy, true) != HandOff::Kept)
        putAgainOnFocus();
}

void copyAndKeep(const Copy &copy) {
    if (copy != lastCopy())
        previousCopy = lastCopy();
    lastCopy() = copy;
    ++copyGeneration;
    checkBridgeLater(copy, 0);
    copyToSession(copy);
}

} // namespace

void QtClipboard::setText(const QString &text) {
    copyAndKeep(Copy{text, {}});
}

void QtClipboard::setImage(const QImage &picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "PNG") || png.isEmpty()) {
        std::fprintf(stderr, "zib: the picture could not be made a PNG; nothing copied\n");
        return;
    }
    copyAndKeep(Copy{{}, png});
}

HandOff handOffClipboard() {
    const Copy &copy = lastCopy();
    if (!qGuiApp || copy.isEmpty() || !QGuiApplication::clipboard()->ownsClipboard())
        return HandOff::NotOwned;
    return startKeeper(copy, false);
}

} // namespace zib::platform
