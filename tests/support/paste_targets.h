#pragma once

// Windows that a paste goes into, on an XSession: the test program with one text field
// (paste_target), xterm running cat into a file, and zenity's GTK entry.

#include "xsession.h"

#include <QString>

#include <optional>

namespace zib::e2e {

class TextFieldWindow {
public:
    // Starts paste_target and waits for its window; throws if it does not show.
    TextFieldWindow(XSession &x, const QString &title,
                    const QString &windowClass = QStringLiteral("paste-target"));

    WindowId window() const { return m_window; }
    // The program's process, to stall it with SIGSTOP as a busy program stalls.
    pid_t pid() const;
    // The field's text as the program last reported it.
    QString text() const;
    // Whether the field or its window ever lost the keyboard focus.
    bool lostFocus() const;

private:
    Process *m_process = nullptr;
    WindowId m_window = 0;
};

class TerminalWindow {
public:
    // Starts xterm in a UTF-8 locale running cat, the terminal raw, so that every byte it
    // is given reaches the file at once; waits for its window.
    TerminalWindow(XSession &x, const QString &title);

    // Why no terminal can run here (no pseudo-terminal can be opened, as in a chroot
    // without /dev/pts), or empty where one can.
    static QString whyNoneCanRun();

    WindowId window() const { return m_window; }
    pid_t pid() const;
    // What the terminal passed on to cat, as UTF-8.
    QString received() const;

private:
    QString m_file;
    Process *m_process = nullptr;
    WindowId m_window = 0;
};

// zenity --entry: a GTK 3 field, which reads the clipboard its own way (TARGETS first, its
// own timestamps). It shows what it holds only at the end: Return prints it on stdout.
class GtkEntryWindow {
public:
    // Starts zenity and waits for its window; throws if it does not show.
    GtkEntryWindow(XSession &x, const QString &title);

    WindowId window() const { return m_window; }
    pid_t pid() const;
    // Presses Return in the window, which must have the focus, and returns what zenity
    // printed, without the line's end; nullopt if it did not end within the timeout.
    std::optional<QString> submit(Duration timeout = 10s);

private:
    XSession &m_x;
    Process *m_process = nullptr;
    WindowId m_window = 0;
};

} // namespace zib::e2e
