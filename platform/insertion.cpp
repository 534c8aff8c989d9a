#include "platform/insertion.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace zib::platform {

namespace {

// Kept on the widget, so that its native window gets the flag again when Qt makes a new one.
constexpr char kRefusesFocus[] = "zib-refuses-focus";

} // namespace

InsertionReach insertionReach(SessionKind session) {
    switch (session) {
    case SessionKind::NativeWayland:
        return InsertionReach::Nowhere;
    case SessionKind::XWayland:
        return InsertionReach::X11WindowsOnly;
    case SessionKind::X11:
        break;
    }
    // Qt's offscreen platform runs with no display at all.
    return qEnvironmentVariableIsEmpty("DISPLAY") ? InsertionReach::Nowhere
                                                  : InsertionReach::Everywhere;
}

void setTakesFocus(QWidget &window, bool on) {
    window.setProperty(kRefusesFocus, !on);
    window.setAttribute(Qt::WA_ShowWithoutActivating, !on);
    // On the native window, not the widget: QWidget::setWindowFlag hides a shown window.
    // Qt's xcb window then sets WM_HINTS input to false and ignores WM_TAKE_FOCUS.
    window.winId();
    if (QWindow *native = window.windowHandle())
        native->setFlag(Qt::WindowDoesNotAcceptFocus, !on);
}

bool takesFocus(const QWidget &window) {
    return !window.property(kRefusesFocus).toBool();
}

InsertionQueue::InsertionQueue(ClipboardSetter setClipboard, QObject *parent)
    : QObject(parent), m_setClipboard(std::move(setClipboard)),
      m_program(QCoreApplication::applicationDirPath() + QStringLiteral("/zib-paste")) {}

InsertionQueue::~InsertionQueue() {
    if (m_running) {
        m_running->disconnect(this);
        m_running->kill();
        m_running->waitForFinished(1000);
    }
    // A copy held back for the insertion cut short is still the user's last copy.
    if (m_clipboardWaits)
        m_setClipboard(m_clipboardText);
}

bool InsertionQueue::insert(const QString &text) {
    if (!QFileInfo(m_program).isExecutable()) {
        std::fprintf(stderr, "zib: nothing pasted: cannot find %s\n",
                     m_program.toLocal8Bit().constData());
        return false;
    }
    m_waiting.push_back(text);
    if (!m_running)
        startNext();
    return true;
}

void InsertionQueue::setClipboardText(const QString &text) {
    if (!busy()) {
        m_setClipboard(text);
        return;
    }
    m_clipboardWaits = true;
    m_clipboardText = text;
}

void InsertionQueue::startNext() {
    if (m_waiting.empty()) {
        if (m_clipboardWaits) {
            m_clipboardWaits = false;
            m_setClipboard(m_clipboardText);
        }
        emit finished();
        return;
    }
    m_runningText = m_waiting.front();
    m_waiting.pop_front();
    // The program's windows as they are now: one made since is no target either.
    QStringList arguments;
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window->internalWinId())
            arguments << QStringLiteral("--own-window") << QString::number(window->internalWinId());
    m_running = new QProcess(this);
    m_running->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_running, &QProcess::finished, this, &InsertionQueue::onDone);
    connect(m_running, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onDone(-1, QProcess::CrashExit);
    });
    m_running->start(m_program, arguments);
    m_running->write(m_runningText.toUtf8());
    m_running->closeWriteChannel();
}

void InsertionQueue::onDone(int exitCode, QProcess::ExitStatus status) {
    QProcess *done = m_running;
    if (!done)
        return;
    m_running = nullptr;
    if (status != QProcess::NormalExit || exitCode != 0) {
        QString why = QString::fromUtf8(done->readAllStandardError()).trimmed();
        const QString prefix = QStringLiteral("zib: nothing pasted: ");
        if (why.startsWith(prefix))
            why = why.mid(prefix.size());
        if (why.isEmpty())
            why = QStringLiteral("zib-paste failed");
        std::fprintf(stderr, "zib: \"%s\" did not arrive: %s\n",
                     m_runningText.toLocal8Bit().constData(), why.toLocal8Bit().constData());
        emit insertionFailed(m_runningText, why);
    }
    done->deleteLater();
    startNext();
}

} // namespace zib::platform
