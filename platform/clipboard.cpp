#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void QtClipboard::Clear() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

void QtClipboard::SetText(const QString &text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace platform
