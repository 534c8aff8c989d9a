#include "platform/shell.h"

#include "platform/forms.h"
#include "platform/wndproc.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSystemTrayIcon>


namespace platform {

namespace {

constexpr quint32 kAdd = 0, kDelete = 2;
constexpr qint32 kHasMessage = 1, kHasIcon = 2, kHasTip = 4;
constexpr qint32 kLeftDown = 513, kLeftDouble = 515, kRightDown = 516, kMiddleDown = 519;

qint32 longAt(const NotifyIconRecord &bytes, int offset) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(bytes[size_t(offset + i)]) << (8 * i);
    return qint32(v);
}

// The icons belong to the application object, so none outlives it.
using IconKey = QPair<Handle, qint32>;
QHash<IconKey, QPointer<QSystemTrayIcon>> &icons() {
    static QHash<IconKey, QPointer<QSystemTrayIcon>> map;
    return map;
}

qint32 mouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Context: return kRightDown;
    case QSystemTrayIcon::DoubleClick: return kLeftDouble;
    case QSystemTrayIcon::MiddleClick: return kMiddleDown;
    case QSystemTrayIcon::Trigger: return kLeftDown;
    default: return 0;
    }
}

} // namespace

bool notifyIcon(quint32 message, const NotifyIconRecord &record) {
    const Handle hWnd = longAt(record, 4);
    const qint32 uID = longAt(record, 8);
    const qint32 flags = longAt(record, 12);
    const quint32 callback = quint32(longAt(record, 16));
    const Handle hIcon = longAt(record, 20);
    const IconKey key(hWnd, uID);

    if (message == kDelete) {
        const QPointer<QSystemTrayIcon> icon = icons().take(key);
        if (!icon)
            return false;
        if (Form *form = objectOf<Form>(hWnd))
            form->setHasNotificationIcon(false);
        // Not at once: the delete may come from inside the icon's own mouse handler, and
        // hiding the icon destroys the window that handler runs in.
        icon->deleteLater();
        return true;
    }
    if (message != kAdd || icons().contains(key) || !objectOf<Form>(hWnd))
        return false;

    auto *icon = new QSystemTrayIcon(QCoreApplication::instance());
    if (flags & kHasIcon) {
        if (const IconObject *source = objectOf<IconObject>(hIcon))
            icon->setIcon(source->icon);
    }
    if (flags & kHasTip) {
        QByteArray tip;
        for (int i = 24; i < 88 && record[size_t(i)] != 0; ++i)
            tip.append(char(record[size_t(i)]));
        icon->setToolTip(QString::fromLatin1(tip));
    }
    if (flags & kHasMessage) {
        QObject::connect(icon, &QSystemTrayIcon::activated, [hWnd, uID, callback](auto reason) {
            if (const qint32 mouse = mouseMessage(reason))
                deliverMessage(hWnd, callback, uID, mouse);
        });
    }
    icon->show();
    icons().insert(key, icon);
    objectOf<Form>(hWnd)->setHasNotificationIcon(true);
    return true;
}

int notificationIconCount() { return int(icons().size()); }

} // namespace platform
