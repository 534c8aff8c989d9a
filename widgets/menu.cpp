#include "widgets/menu.h"

#include <QMouseEvent>

namespace zib::widgets {

void LeftButtonMenu::mousePressEvent(QMouseEvent *event) {
    // Another button over an item does nothing; outside the menu it still closes it.
    if (event->button() != Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    QMenu::mousePressEvent(event);
}

void LeftButtonMenu::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

} // namespace zib::widgets
