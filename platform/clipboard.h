#pragma once

#include "platform/desktop.h"

#include <QString>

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

// At the end of the program: when CLIPBOARD still holds the text the program last put there,
// hands it to zib-clipkeeper from the executable's own directory, so it stays pasteable.
HandOff handOffClipboard();

} // namespace zib::platform
