#include "platform/wndproc.h"

#include "platform/errors.h"
#include "platform/forms.h"

#include <QHash>
#include <QList>

namespace platform {

namespace {

constexpr qint32 kFirstToken = 0x7100;  // far from handles, clearly no address

QList<WndProc> &procedures() {
    static QList<WndProc> list;
    return list;
}

QHash<Handle, qint32> &currentProcs() {
    static QHash<Handle, qint32> map;
    return map;
}

} // namespace

qint32 procToken(WndProc proc) {
    QList<WndProc> &list = procedures();
    qsizetype index = list.indexOf(proc);
    if (index < 0) {
        list.append(proc);
        index = list.size() - 1;
    }
    return kFirstToken + qint32(index) * 4;
}

WndProc procOfToken(qint32 token) {
    const qint32 offset = token - kFirstToken;
    if (offset < 0 || offset % 4 != 0 || offset / 4 >= procedures().size())
        return nullptr;
    return procedures().at(offset / 4);
}

qint32 windowProc(Handle hwnd) {
    return currentProcs().value(hwnd, procToken(&ownWindowProc));
}

qint32 replaceWindowProc(Handle hwnd, qint32 token) {
    if (!objectOf<Form>(hwnd))
        throw RuntimeError(QStringLiteral("Invalid window handle"));
    if (!procOfToken(token))
        return 0;
    const qint32 previous = windowProc(hwnd);
    currentProcs().insert(hwnd, token);
    return previous;
}

qint32 deliverMessage(Handle hwnd, quint32 msg, qint32 wParam, qint32 lParam) {
    return callProc(windowProc(hwnd), hwnd, msg, wParam, lParam);
}

qint32 callProc(qint32 token, Handle hwnd, quint32 msg, qint32 wParam, qint32 lParam) {
    const WndProc proc = procOfToken(token);
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

qint32 ownWindowProc(Handle hwnd, quint32 msg, qint32 wParam, qint32) {
    if (msg == WM_NCLBUTTONDOWN && wParam == HTCAPTION) {
        if (Form *form = objectOf<Form>(hwnd))
            form->beginCaptionMove();
    }
    return 0;
}

} // namespace platform
