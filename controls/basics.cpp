#include "controls/basics.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace zib::controls {

QColor toQColor(ColorRef color) {
    if ((color & 0xFF000000u) == 0x80000000u) {
        // The system colours the program names: the window background and the face of
        // three-dimensional controls.
        const QPalette palette = QGuiApplication::palette();
        return palette.color(color == kSystemWindowBackground ? QPalette::Base : QPalette::Button);
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

void Clicks::release(Qt::MouseButton button, bool inside) {
    const bool click = m_pressed && button == Qt::LeftButton && inside;
    m_pressed = false;
    if (click && m_click)
        m_click();
}

int pixelsFromTwips(int twips) {
    return qRound(double(twips) / kTwipsPerPixel);
}

static const char *const kOwnFocusPolicy = "zibOwnFocusPolicy";

void focusByPlace(QWidget *widget) {
    const QWidget *container = widget->parentWidget();
    const bool below = container && widget->y() >= container->height();
    const QVariant own = widget->property(kOwnFocusPolicy);
    if (!below) {
        if (own.isValid()) {
            widget->setFocusPolicy(Qt::FocusPolicy(own.toInt()));
            widget->setProperty(kOwnFocusPolicy, QVariant());
        }
        return;
    }
    if (own.isValid() || widget->focusPolicy() == Qt::NoFocus)
        return;
    widget->setProperty(kOwnFocusPolicy, int(widget->focusPolicy()));
    widget->setFocusPolicy(Qt::NoFocus);
    if (!widget->hasFocus())
        return;
    // The next control in the tab order that still takes the focus gets it.
    for (QWidget *next = widget->nextInFocusChain(); next != widget;
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(widget->window()) &&
            next->isEnabled() && next->window() == widget->window()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    widget->clearFocus();
}

void placeTwips(QWidget *widget, int left, int top, int width, int height) {
    widget->setGeometry(pixelsFromTwips(left), pixelsFromTwips(top), pixelsFromTwips(width),
                        pixelsFromTwips(height));
}

const QColor kFaceGrey(212, 208, 200);

void drawEdge(QPainter &p, QSize size, int inset, QColor topLeft, QColor bottomRight) {
    const int right = size.width() - 1 - inset, bottom = size.height() - 1 - inset;
    p.setPen(topLeft);
    p.drawLine(inset, inset, right, inset);
    p.drawLine(inset, inset, inset, bottom);
    p.setPen(bottomRight);
    p.drawLine(inset, bottom, right, bottom);
    p.drawLine(right, inset, right, bottom);
}

// A top set in twips that are no whole pixel (5000) reads back as set, as long as the widget
// still stands on the pixel row it was put on.
static const char *const kTopTwips = "zibTopTwips";

int topTwips(const QWidget *widget) {
    const QVariant set = widget->property(kTopTwips);
    if (set.isValid() && pixelsFromTwips(set.toInt()) == widget->y())
        return set.toInt();
    return widget->y() * kTwipsPerPixel;
}

void moveTopTwips(QWidget *widget, int twips) {
    widget->move(widget->x(), pixelsFromTwips(twips));
    widget->setProperty(kTopTwips, twips);
}

} // namespace zib::controls
