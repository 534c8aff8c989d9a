#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace zib::platform {
namespace {

const char kEntry[] = "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Zib\n"
                      "Comment=Emoticones y acronimos\n"
                      "Exec=zib --hidden\n"
                      "Icon=zib\n"
                      "Terminal=false\n"
                      "X-GNOME-Autostart-enabled=true\n";

} // namespace

QString autostartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/zib.desktop");
}

bool startsWithSession() {
    QFile entry(autostartEntryPath());
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inEntry = false;
    while (!entry.atEnd()) {
        const QByteArray line = entry.readLine().trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inEntry || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

bool setStartsWithSession(bool start, QString *error) {
    const QString path = autostartEntryPath();
    if (!start) {
        QFile entry(path);
        if (!entry.exists() || entry.remove())
            return true;
        *error = QStringLiteral("%1: %2").arg(path, entry.errorString());
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("%1: cannot make the folder").arg(folder);
        return false;
    }
    // Written whole or not at all, so a full disk never leaves half an entry behind.
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly) || entry.write(kEntry) != qint64(sizeof kEntry - 1) ||
        !entry.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, entry.errorString());
        return false;
    }
    return true;
}

} // namespace zib::platform
