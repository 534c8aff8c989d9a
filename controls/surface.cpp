#include "controls/surface.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zib::controls {

// ---- Surface

Surface::Surface(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Surface::setBackColor(ColorRef color) {
    m_backColor = color;
    clear();
}

void Surface::clear() {
    m_image = QImage();
    m_imageHandedOut = false;
    m_rows.assign(size_t(std::max(height(), 0)), toQColor(m_backColor).rgb());
    m_rowsWidth = std::max(width(), 0);
    update();
}

void Surface::repaintNow() {
    repaint();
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
        grown.fill(toQColor(m_backColor));
        if (!grown.isNull() && !m_image.isNull()) {
            QPainter painter(&grown);
            painter.drawImage(0, 0, m_image);
        }
        m_image = grown;
    }
    return m_image;
}

void Surface::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (m_mouseDown)
        m_mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
                    float(event->position().x()), float(event->position().y()));
}

// ---- PictureBox

PictureBox::PictureBox(QWidget *container, int left, int top, int width, int height,
                       bool sunkenBorder)
    : QWidget(container), m_sunken(sunkenBorder), m_inner(new Surface(this)) {
    placeTwips(this, left, top, width, height);
    const int border = m_sunken ? 2 : 0;
    m_inner->setGeometry(border, border, this->width() - 2 * border, this->height() - 2 * border);
}

int PictureBox::top() const {
    return topTwips(this);
}
void PictureBox::setTop(int twips) {
    moveTopTwips(this, twips);
}

void PictureBox::paintEvent(QPaintEvent *) {
    if (!m_sunken)
        return;
    // The classic sunken edge: grey over dark grey at the top left, white over light grey at
    // the bottom right.
    QPainter p(this);
    drawEdge(p, size(), 0, QColor(128, 128, 128), QColor(255, 255, 255));
    drawEdge(p, size(), 1, QColor(64, 64, 64), kFaceGrey);
}

// The border is part of the box: a press on it must not fall through to the form.
void PictureBox::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

void PictureBox::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    focusByPlace(this);
}

} // namespace zib::controls
