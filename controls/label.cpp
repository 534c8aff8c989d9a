#include "controls/label.h"

#include <QMouseEvent>
#include <QPainter>

namespace zib::controls {

Label::Label(QWidget *container) : QLabel(container) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setFontSize(double points) {
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

int Label::top() const {
    return topTwips(this);
}
void Label::setTop(int twips) {
    moveTopTwips(this, twips);
}

void Label::setColors(ColorRef foreground, ColorRef background) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, toQColor(foreground));
    pal.setColor(QPalette::Window, toQColor(background));
    setPalette(pal);
    setAutoFillBackground(true);
}

void Label::setTransparent(ColorRef foreground) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, toQColor(foreground));
    setPalette(pal);
    setAutoFillBackground(false);
}

void Label::setSingleBorder(bool on) {
    m_border = on;
    setContentsMargins(on ? 1 : 0, on ? 1 : 0, on ? 1 : 0, on ? 1 : 0);
    update();
}

void Label::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    if (m_border) {
        QPainter p(this);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// A label takes every press itself, so a press on it never reaches its container.
void Label::mousePressEvent(QMouseEvent *event) {
    event->accept();
    m_clicks.press(event->button());
}

void Label::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    m_clicks.release(event->button(), rect().contains(event->position().toPoint()));
}

} // namespace zib::controls
