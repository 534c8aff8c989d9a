#pragma once

#include "platform/controls.h"

namespace platform {

// The system clipboard through Qt: the CLIPBOARD selection on X11.
class QtClipboard : public IClipboard {
public:
    void Clear() override;
    void SetText(const QString &text) override;
};

} // namespace platform
