#pragma once

#include "platform/desktop.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace zib::platform {

// The system clipboard through Qt: the CLIPBOARD selection on X11. The last text put there
// is kept for the hand-off at the end of the program.
class QtClipboard : public IClipboard {
public:
    void clear() override;
    void setText(const QString &text) override;
};

// What became of the copied text when the program ended.
enum class HandOff {
    NotOwned, // nothing of ours on the clipboard: nothing copied, or another program copied since
    NoKeeper, // the keeper could not be started
    Failed,   // it started but did not report owning the clipboard in time
    Kept,     // the keeper owns CLIPBOARD now and serves the text
};

struct KeeperStart {
    HandOff result = HandOff::NoKeeper;
    qint64 pid = 0; // the started process, 0 when none started
};

// Starts `program` with no arguments, the hand-off (the window that owns CLIPBOARD, then the
// UTF-8 text) on its standard input and its standard output on a pipe, and waits at most
// `wait` in all for its line "owned". Never waits for the keeper to end, nor reaps it.
KeeperStart startClipboardKeeper(const QString &program, quint32 owner, const QByteArray &utf8,
                                 std::chrono::milliseconds wait);

// At the end of the program: when CLIPBOARD still holds the text the program last put there,
// hands it to zib-clipkeeper from the executable's own directory, so it stays pasteable.
HandOff handOffClipboard();

} // namespace zib::platform
