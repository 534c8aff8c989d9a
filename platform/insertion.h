#pragma once

// Putting a copied text into the window the user types in: where that can reach, a window
// that leaves the keyboard focus where it is, and the paste keys pressed through paste/.

#include "platform/session.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QWidget;

namespace zib::platform {

// Every window on X11; under a Wayland compositor, XWayland's windows only; nothing on
// native Wayland, where only the compositor can type into another program's window.
enum class InsertionReach { Everywhere, X11WindowsOnly, Nowhere };

InsertionReach insertionReach(SessionKind session);

// Whether the window may take the keyboard focus. Off, the window manager keeps the focus
// where it is when the window is clicked or dragged (on X11 the window asks for no input,
// as an on-screen keyboard does), and the program itself never activates it.
void setTakesFocus(QWidget &window, bool on);
bool takesFocus(const QWidget &window);

// Insertions one at a time, in the order they were asked for: each runs zib-paste (beside
// the executable), which serves its own text until the focused window has read it, so a
// busy window that reads late still gets each text once, in order. A clipboard text set
// while insertions are under way is set once the last of them is over: setting it earlier
// would take the selection from the one being read.
class InsertionQueue : public QObject {
    Q_OBJECT

public:
    using ClipboardSetter = std::function<void(const QString &)>;
    explicit InsertionQueue(ClipboardSetter setClipboard, QObject *parent = nullptr);
    ~InsertionQueue() override;

    // Queues the text for the window that has the focus when its turn comes, unless that
    // is one of this program's. False when zib-paste cannot be found.
    bool insert(const QString &text);
    bool busy() const { return m_running != nullptr; }
    void setClipboardText(const QString &text);

signals:
    // A text that did not arrive, and why, in one line; also written on stderr. The
    // desktop tells the user (QtDesktop::tellNotInserted).
    void insertionFailed(const QString &text, const QString &why);
    // Every queued insertion is over.
    void finished();

private:
    void startNext();
    void onDone(int exitCode, QProcess::ExitStatus status);

    ClipboardSetter m_setClipboard;
    QString m_program;
    std::deque<QString> m_waiting;
    QProcess *m_running = nullptr;
    QString m_runningText;
    bool m_clipboardWaits = false;
    QString m_clipboardText;
};

} // namespace zib::platform
