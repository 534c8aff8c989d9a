#pragma once

// A recording fake of the operating-system calls: every call lands in `calls` in order, with
// its arguments kept in the record of its kind. Install it with platform::ScopedWin32.

#include "platform/errors.h"
#include "platform/win32.h"

#include <QStringList>

#include <map>
#include <vector>

namespace fakes {

class Win32 : public platform::Win32 {
public:
    struct Fill {
        platform::Handle hdc;
        platform::Rect rect;
        platform::Handle brush;
        bool painted; // the brush was alive
        platform::ColorRef color;
    };
    struct WindowPos {
        platform::Handle hWnd, insertAfter;
        qint32 x, y, cx, cy;
        quint32 flags;
    };

    QStringList calls;
    std::vector<Fill> fills;
    std::vector<WindowPos> windowPos;
    std::map<platform::Handle, platform::ColorRef> liveBrushes;

    int refuseBrushNumber = 0;    // CreateSolidBrush number n (from 1) returns 0
    bool windowPosThrows = false; // SetWindowPos raises a run-time error

    platform::Handle CreateSolidBrush(platform::ColorRef color) override {
        calls << QStringLiteral("CreateSolidBrush");
        if (++m_brushesAsked == refuseBrushNumber)
            return 0;
        const platform::Handle brush = m_nextBrush++;
        liveBrushes[brush] = color;
        return brush;
    }
    qint32 FillRect(platform::Handle hdc, const platform::Rect &rect,
                    platform::Handle brush) override {
        calls << QStringLiteral("FillRect");
        const auto it = liveBrushes.find(brush);
        const bool alive = it != liveBrushes.end();
        fills.push_back({hdc, rect, brush, alive, alive ? it->second : 0});
        return alive ? 1 : 0;
    }
    qint32 DeleteObject(platform::Handle object) override {
        calls << QStringLiteral("DeleteObject");
        return liveBrushes.erase(object) ? 1 : 0;
    }
    qint32 SetWindowPos(platform::Handle hWnd, platform::Handle insertAfter, qint32 x, qint32 y,
                        qint32 cx, qint32 cy, quint32 flags) override {
        calls << QStringLiteral("SetWindowPos");
        if (windowPosThrows)
            throw platform::RuntimeError(QStringLiteral("Invalid window handle"));
        windowPos.push_back({hWnd, insertAfter, x, y, cx, cy, flags});
        return 1;
    }

private:
    int m_brushesAsked = 0;
    platform::Handle m_nextBrush = 0x7001;
};

} // namespace fakes
