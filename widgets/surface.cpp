#include "widgets/surface.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace zib::widgets {

Surface::Surface(QWidget *parent, QColor background)
    : QWidget(parent), m_background(std::move(background)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    clear();
}

void Surface::clear() {
    m_image = QImage();
    m_imageHandedOut = false;
    m_rows.assign(size_t(std::max(height(), 0)), m_background.rgb());
    m_rowsWidth = std::max(width(), 0);
    update();
}

void Surface::paintEvent(QPaintEvent *event) {
    const bool rowsFit =
        m_image.isNull() && m_rowsWidth == width() && int(m_rows.size()) == height();
    const bool imageFits = !m_image.isNull() && m_image.size() == size();
    if (m_imageHandedOut || !(rowsFit || imageFits)) {
        image();
        keepRowsIfUniform();
    }
    // One rectangle at a time: under the complex clip that children leave, Qt blends the
    // image span by span on its thread pool, which it starts for that; a clip of one
    // rectangle takes the plain copy.
    QPainter painter(this);
    for (const QRect &part : event->region()) {
        if (m_image.isNull()) {
            paintRows(painter, part);
        } else {
            painter.setClipRect(part);
            painter.drawImage(part, m_image, part);
        }
    }
}

void Surface::paintRows(QPainter &painter, const QRect &part) const {
    const QRect rect = part & QRect(0, 0, m_rowsWidth, int(m_rows.size()));
    for (int y = rect.top(); y <= rect.bottom();) {
        int end = y + 1;
        while (end <= rect.bottom() && m_rows[size_t(end)] == m_rows[size_t(y)])
            ++end;
        painter.fillRect(QRect(rect.left(), y, rect.width(), end - y), QColor(m_rows[size_t(y)]));
        y = end;
    }
}

void Surface::keepRowsIfUniform() {
    m_imageHandedOut = false;
    if (m_image.isNull() || m_image.format() != QImage::Format_RGB32)
        return;
    std::vector<QRgb> rows(size_t(m_image.height()));
    for (int y = 0; y < m_image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        if (std::find_if(line, line + m_image.width(), [&](QRgb p) { return p != line[0]; }) !=
            line + m_image.width())
            return;
        rows[size_t(y)] = line[0];
    }
    m_rows = std::move(rows);
    m_rowsWidth = m_image.width();
    m_image = QImage();
}

QImage &Surface::image() {
    m_imageHandedOut = true;
    if (m_image.isNull() && m_rowsWidth > 0 && !m_rows.empty()) {
        m_image = QImage(m_rowsWidth, int(m_rows.size()), QImage::Format_RGB32);
        for (int y = 0; y < m_image.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
            std::fill(line, line + m_image.width(), m_rows[size_t(y)]);
        }
    }
    m_rows.clear();
    m_rowsWidth = 0;
    if (m_image.size() != size()) {
        // A hidden widget gets no resize events, yet it is painted on before it is shown.
        QImage grown(size(), QImage::Format_RGB32);
        grown.fill(m_background);
        if (!grown.isNull() && !m_image.isNull()) {
            QPainter painter(&grown);
            painter.drawImage(0, 0, m_image);
        }
        m_image = grown;
    }
    return m_image;
}

} // namespace zib::widgets
