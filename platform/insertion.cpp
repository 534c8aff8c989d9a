#include "platform/insertion.h"

#include "paste/paste.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace zib::platform {

namespace {

// Kept on the widget, so that its native window gets the flag again when Qt makes a new one.
constexpr char kRefusesFocus[] = "zib-refuses-focus";

} // namespace

InsertionReach insertionReach(SessionKind session) {
    switch (session) {
    case SessionKind::NativeWayland:
        return InsertionReach::Nowhere;
    case SessionKind::XWayland:
        return InsertionReach::X11WindowsOnly;
    case SessionKind::X11:
        break;
    }
    // Qt's offscreen platform runs with no display at all.
    return qEnvironmentVariableIsEmpty("DISPLAY") ? InsertionReach::Nowhere
                                                  : InsertionReach::Everywhere;
}

void setTakesFocus(QWidget &window, bool on) {
    window.setProperty(kRefusesFocus, !on);
    window.setAttribute(Qt::WA_ShowWithoutActivating, !on);
    // On the native window, not the widget: QWidget::setWindowFlag hides a shown window.
    // Qt's xcb window then sets WM_HINTS input to false and ignores WM_TAKE_FOCUS.
    window.winId();
    if (QWindow *native = window.windowHandle())
        native->setFlag(Qt::WindowDoesNotAcceptFocus, !on);
}

bool takesFocus(const QWidget &window) {
    return !window.property(kRefusesFocus).toBool();
}

bool insertIntoFocusedWindow(const QString &text) {
    paste::Request request;
    request.text = text.toStdString();
    request.ownClass = QCoreApplication::applicationName().toStdString();
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window->internalWinId())
            request.ownWindows.push_back(std::uint32_t(window->internalWinId()));
    const paste::Result result = paste::pasteIntoFocusedWindow(request);
    if (result.outcome == paste::Result::Failed || result.outcome == paste::Result::Unreachable)
        std::fprintf(stderr, "zib: nothing pasted: %s\n", result.message.c_str());
    return result.outcome == paste::Result::Pasted;
}

} // namespace zib::platform
