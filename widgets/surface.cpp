#include "widgets/surface.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace zib::widgets {

Surface::Surface(QWidget *parent, Rows rows) : QWidget(parent), m_rowsFor(std::move(rows)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    workOutRows();
}

QRgb Surface::rowColour(int y) const {
    return y >= 0 && y < int(m_rows.size()) ? m_rows[size_t(y)] : 0;
}

void Surface::resizeEvent(QResizeEvent *event) {
    workOutRows();
    QWidget::resizeEvent(event);
}

void Surface::workOutRows() {
    if (m_rowsSize == size() && !m_rows.empty())
        return;
    m_rowsSize = size();
    m_rows = m_rowsFor(size());
    m_rows.resize(size_t(std::max(height(), 0)), qRgb(0, 0, 0));
}

void Surface::paintEvent(QPaintEvent *event) {
    workOutRows();
    // Only the parts to repaint, each run of rows of one colour as one rectangle.
    QPainter painter(this);
    for (const QRect &part : event->region()) {
        const QRect area = part & rect();
        for (int y = area.top(); y <= area.bottom();) {
            int end = y + 1;
            while (end <= area.bottom() && m_rows[size_t(end)] == m_rows[size_t(y)])
                ++end;
            painter.fillRect(QRect(area.left(), y, area.width(), end - y),
                             QColor(m_rows[size_t(y)]));
            y = end;
        }
    }
}

} // namespace zib::widgets
