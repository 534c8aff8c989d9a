#include "controls/surface.h"

#include <QMouseEvent>
#include <QPainter>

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
    image().fill(toQColor(m_backColor));
    update();
}

void Surface::repaintNow() {
    repaint();
}

void Surface::paintEvent(QPaintEvent *event) {
    // One rectangle at a time: under the complex clip that children leave, Qt blends the
    // image span by span on its thread pool, which it starts for that; a clip of one
    // rectangle takes the plain copy.
    QPainter painter(this);
    for (const QRect &part : event->region()) {
        painter.setClipRect(part);
        painter.drawImage(part, image(), part);
    }
}

QImage &Surface::image() {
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
