#pragma once

// The notification area: icons added and deleted through the shell's narrow record, and the
// icon handles that record carries.

#include "platform/handles.h"

#include <QIcon>
#include <QObject>

#include <array>

namespace platform {

// An icon that a handle can name.
class IconObject : public QObject {
public:
    IconObject(const QIcon &icon, QObject *owner) : QObject(owner), icon(icon) {}
    QIcon icon;
};

// The shell's 88-byte notification record: cbSize, hWnd, uID, uFlags, uCallbackMessage and
// hIcon as little-endian 32-bit values, then a 64-byte narrow tooltip read up to its NUL.
using NotifyIconRecord = std::array<unsigned char, 88>;

// Adds (message 0) or deletes (message 2) the icon that the record's window and identifier
// name. Returns false, changing nothing, for a duplicate add, a delete of nothing, or a
// record whose window is no window of the program. Mouse activity over an added icon reaches
// the window's current procedure as the record's callback message, with the identifier in
// wParam and the mouse message in lParam (513 left press, 515 double click, 516 right press,
// 519 middle press).
bool notifyIcon(quint32 message, const NotifyIconRecord &record);

// How many icons are in the notification area now (for tests).
int notificationIconCount();

} // namespace platform
