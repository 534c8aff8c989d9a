#pragma once

#include "platform/desktop.h"
#include "platform/session.h"

#include <QString>

namespace zib::platform {

// The system clipboard through Qt: the CLIPBOARD selection on X11, the seat's selection on
// Wayland. The last copy put there, a text or a picture, is kept for the hand-off at the end
// of the program.
// A compositor takes a selection only from a client that has the focus: natively a text put
// there before the first activation waits for it, and under XWayland a text put there while
// no window of the program has the focus is put there again once one has it, so that
// Wayland programs get it too. Under XWayland the X side is read back for a few seconds after
// each copy, as another X program reads it, and the copy is made again where the compositor's
// bridge lost it (nothing offered, or the text copied before offered again).
class QtClipboard : public IClipboard {
public:
    // The session decides how a copy reaches the compositor; the last one made is the one
    // the hand-off at the end runs in.
    explicit QtClipboard(SessionKind session = sessionKind());
    void setText(const QString &text) override;
    // As PNG, under image/png alone; a picture that cannot be encoded leaves the clipboard as
    // it was and says so on stderr.
    void setImage(const QImage &picture) override;
};

// What became of the copied text when the program ended.
enum class HandOff {
    NotOwned, // nothing of ours on the clipboard: nothing copied, or another program copied since
    NoKeeper, // the keeper could not be started
    Failed,   // it started, but did not report in time that every clipboard has the text
    Kept,     // the keeper serves the text on every clipboard of the session
};

// At the end of the program: when the clipboard still holds the text or picture the program
// last put there, hands it to zib-clipkeeper from the executable's own directory, so it stays
// pasteable on the X side and the Wayland side alike.
HandOff handOffClipboard();

} // namespace zib::platform
