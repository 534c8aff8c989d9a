#pragma once

#include "controls/basics.h"

#include <QImage>
#include <QWidget>

namespace zib::controls {

// A drawing surface whose drawing is kept in an image and survives being covered.
class Surface : public QWidget {
public:
    explicit Surface(QWidget *parent);

    ColorRef backColor() const { return m_backColor; }
    void setBackColor(ColorRef color);
    void clear();      // wipes the kept drawing to the background colour
    void repaintNow(); // shows the kept drawing at once
    QImage &image();   // the kept drawing, always as large as the surface
    void onMouseDown(MouseDownHandler handler) { m_mouseDown = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    ColorRef m_backColor = 0x00FFFFFFu;
    MouseDownHandler m_mouseDown;
};

// A picture box: a surface, with or without the standard sunken border; its children live
// in the inner surface.
class PictureBox : public QWidget, public IControl {
public:
    // Placed in twips at construction, so its inner surface has its size before it is shown.
    PictureBox(QWidget *container, int left, int top, int width, int height, bool sunkenBorder);

    Surface *inner() const { return m_inner; }
    int top() const override;
    void setTop(int twips) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    bool m_sunken;
    Surface *m_inner;
};

} // namespace zib::controls
