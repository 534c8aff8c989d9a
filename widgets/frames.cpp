#include "widgets/frames.h"

#include <QPainter>

namespace zib::widgets {

void drawEdge(QPainter &painter, QSize size, int inset, QColor topLeft, QColor bottomRight) {
    const int right = size.width() - 1 - inset, bottom = size.height() - 1 - inset;
    painter.setPen(topLeft);
    painter.drawLine(inset, inset, right, inset);
    painter.drawLine(inset, inset, inset, bottom);
    painter.setPen(bottomRight);
    painter.drawLine(inset, bottom, right, bottom);
    painter.drawLine(right, inset, right, bottom);
}

SunkenBox::SunkenBox(QWidget *parent, const QRect &geometry, QColor inside)
    : QWidget(parent), m_content(new QWidget(this)) {
    setAttribute(Qt::WA_NoMousePropagation);
    setGeometry(geometry);
    constexpr int border = 2;
    m_content->setGeometry(rect().adjusted(border, border, -border, -border));
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, inside);
    m_content->setPalette(palette);
    m_content->setAutoFillBackground(true);
}

void SunkenBox::paintEvent(QPaintEvent *) {
    // Grey over dark grey at the top left, white over light grey at the bottom right.
    QPainter painter(this);
    drawEdge(painter, size(), 0, QColor(128, 128, 128), QColor(255, 255, 255));
    drawEdge(painter, size(), 1, QColor(64, 64, 64), kFaceGrey);
}

} // namespace zib::widgets
