#include "platform/dialogs.h"

#include <QMessageBox>

namespace platform {

int showMessageBox(const QString &prompt, int buttons, const QString &title) {
    QMessageBox box(buttons & vbInformation ? QMessageBox::Information : QMessageBox::NoIcon,
                    title.isEmpty() ? QStringLiteral("ZIB") : title,
                    QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return vbOK;
}

} // namespace platform
