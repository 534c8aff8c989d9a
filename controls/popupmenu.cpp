#include "controls/popupmenu.h"

#include <QMouseEvent>

namespace zib::controls {

PopupMenu::PopupMenu(const QString &title, QWidget *parent) : QMenu(title, parent) {}

void PopupMenu::mousePressEvent(QMouseEvent *event) {
    // Another button over an item does nothing; outside the menu it still closes it.
    if (event->button() != Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    QMenu::mousePressEvent(event);
}

void PopupMenu::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

} // namespace zib::controls
