#pragma once

// A recording fake of the operating-system calls: every call lands in `calls` in order, with
// its arguments kept in the record of its kind. Install it with platform::ScopedWin32.

#include "platform/errors.h"
#include "platform/win32.h"

#include <QStringList>

#include <functional>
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

    // The tray, hook and message calls, logged with their arguments.
    struct Notify {
        quint32 message;
        platform::NotifyIconRecord record;
    };
    std::vector<Notify> notifies;
    QStringList boxes;                  // "prompt|buttons|title" of each message box
    qint32 nextLong = 0x5000;           // what SetWindowLongA hands back
    qint32 procResult = 9;              // what CallWindowProcA hands back
    QString throwIn;                    // the call that raises a run-time error, if any
    int ends = 0;

    qint32 SetWindowLongA(platform::Handle hWnd, qint32 index, qint32 newLong) override {
        log(QStringLiteral("SetWindowLongA %1 %2 %3").arg(hWnd).arg(index).arg(newLong));
        return nextLong;
    }
    qint32 CallWindowProcA(qint32 proc, platform::Handle hWnd, quint32 msg, qint32 wParam,
                           qint32 lParam) override {
        log(QStringLiteral("CallWindowProcA %1 %2 %3 %4 %5")
                .arg(proc).arg(hWnd).arg(msg).arg(wParam).arg(lParam));
        return procResult;
    }
    qint32 SendMessageA(platform::Handle hWnd, quint32 msg, qint32 wParam,
                        qint32 lParam) override {
        log(QStringLiteral("SendMessageA %1 %2 %3 %4").arg(hWnd).arg(msg).arg(wParam).arg(lParam));
        return 0;
    }
    qint32 ReleaseCapture() override {
        log(QStringLiteral("ReleaseCapture"));
        return 1;
    }
    qint32 SetForegroundWindow(platform::Handle hWnd) override {
        log(QStringLiteral("SetForegroundWindow %1").arg(hWnd));
        return 1;
    }
    qint32 Shell_NotifyIconA(quint32 message, platform::NotifyIconRecord &record) override {
        log(QStringLiteral("Shell_NotifyIconA %1").arg(message));
        notifies.push_back({message, record});
        return 1;
    }
    std::function<void()> onMsgBox;     // runs while the box would be open

    qint32 MsgBox(const QString &prompt, qint32 buttons, const QString &title) override {
        calls << QStringLiteral("MsgBox");
        if (onMsgBox)
            onMsgBox();
        boxes << prompt + QLatin1Char('|') + QString::number(buttons) + QLatin1Char('|') + title;
        return 1;
    }
    void End() override {
        calls << QStringLiteral("End");
        ++ends;
    }

private:
    void log(const QString &call) {
        calls << call;
        if (!throwIn.isEmpty() && call.startsWith(throwIn))
            throw platform::RuntimeError(QStringLiteral("Error in ") + throwIn);
    }

    int m_brushesAsked = 0;
    platform::Handle m_nextBrush = 0x7001;
};

} // namespace fakes
