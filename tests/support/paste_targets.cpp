#include "paste_targets.h"

#include "zib_app.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace zib::e2e {

namespace {

QString unescaped(const QString &text) {
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            ++i;
            plain += text[i] == QLatin1Char('n') ? QLatin1Char('\n') : text[i];
        } else {
            plain += text[i];
        }
    }
    return plain;
}

} // namespace

TextFieldWindow::TextFieldWindow(XSession &x, const QString &title, const QString &windowClass) {
    m_process = &x.start(QStringLiteral("paste_target"),
                         {QStringLiteral(ZIB_PASTE_TARGET), QStringLiteral("--title"), title,
                          QStringLiteral("--class"), windowClass});
    m_window = waitForWindowTitled(x, *m_process, title);
}

pid_t TextFieldWindow::pid() const {
    return m_process->pid();
}

pid_t TerminalWindow::pid() const {
    return m_process->pid();
}

QString TextFieldWindow::text() const {
    QString text;
    for (const QString &line : QString::fromUtf8(m_process->output()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("text ")))
            text = unescaped(line.mid(5));
    return text;
}

bool TextFieldWindow::lostFocus() const {
    return QString::fromUtf8(m_process->output())
        .split(QLatin1Char('\n'))
        .contains(QLatin1String("focus-out"));
}

TerminalWindow::TerminalWindow(XSession &x, const QString &title)
    : m_file(QDir(x.directory()).filePath(QStringLiteral("terminal-received"))) {
    QFile(m_file).open(QIODevice::WriteOnly);
    Process &xterm =
        *(m_process =
              &x.start(QStringLiteral("xterm"),
                       {QStringLiteral("xterm"), QStringLiteral("-T"), title, QStringLiteral("-u8"),
                        QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"),
                        QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("stty raw -echo && exec cat > \"$0\""), m_file},
                       {QStringLiteral("LC_ALL=C.UTF-8")}));
    // xterm names its window in WM_NAME alone.
    std::vector<WindowId> windows;
    if (!waitFor([&] { return (windows = desktopWindows(x, xterm)).size() == 1; }))
        throw std::runtime_error("xterm shows no window\n" + x.diagnostics().toStdString());
    m_window = windows.front();
}

QString TerminalWindow::whyNoneCanRun() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return QStringLiteral("no pseudo-terminal can be opened here: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    QString why;
    const char *name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    const int terminal = name ? open(name, O_RDWR | O_NOCTTY) : -1;
    if (terminal < 0)
        why = QStringLiteral("no pseudo-terminal can be opened here (is /dev/pts mounted?): %1")
                  .arg(QString::fromLocal8Bit(std::strerror(errno)));
    else
        close(terminal);
    close(master);
    return why;
}

GtkEntryWindow::GtkEntryWindow(XSession &x, const QString &title) : m_x(x) {
    // No accessibility bridge: the session has no bus for it.
    m_process = &x.start(
        QStringLiteral("zenity"),
        {QStringLiteral("zenity"), QStringLiteral("--entry"), QStringLiteral("--title"), title},
        {QStringLiteral("GDK_BACKEND=x11"), QStringLiteral("NO_AT_BRIDGE=1"),
         QStringLiteral("GTK_A11Y=none")});
    m_window = waitForWindowTitled(x, *m_process, title);
}

pid_t GtkEntryWindow::pid() const {
    return m_process->pid();
}

std::optional<QString> GtkEntryWindow::submit(Duration timeout) {
    m_x.pressKeys({QStringLiteral("Return")});
    if (!m_process->waitForExit(timeout))
        return std::nullopt;
    QString printed = QString::fromUtf8(m_process->output());
    if (printed.endsWith(QLatin1Char('\n')))
        printed.chop(1);
    return printed;
}

QString TerminalWindow::received() const {
    QFile file(m_file);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace zib::e2e
