#include "controls/imagebox.h"

#include <QMouseEvent>
#include <QPainter>

namespace zib::controls {

// QImage reads only the first frame of an animated picture.
ImageBox::ImageBox(QWidget *container, const QString &picture)
    : QLabel(container), m_picture(picture) {
    resize(m_picture.size());
    setAttribute(Qt::WA_TranslucentBackground);
}

void ImageBox::paintEvent(QPaintEvent *) {
    // Pixel art: at a scale factor above 1 each pixel becomes a block, never a blur.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), m_picture);
}

int ImageBox::top() const {
    return topTwips(this);
}
void ImageBox::setTop(int twips) {
    moveTopTwips(this, twips);
}

void ImageBox::mousePressEvent(QMouseEvent *event) {
    event->accept();
    m_clicks.press(event->button());
    if (m_mouseDown)
        m_mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
                    float(event->position().x()), float(event->position().y()));
}

void ImageBox::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    m_clicks.release(event->button(), rect().contains(event->position().toPoint()));
}

} // namespace zib::controls
