#include "widgets/borderedlabel.h"

#include <QPainter>

namespace zib::widgets {

BorderedLabel::BorderedLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setContentsMargins(1, 1, 1, 1);
    setAttribute(Qt::WA_NoMousePropagation);
}

void BorderedLabel::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace zib::widgets
