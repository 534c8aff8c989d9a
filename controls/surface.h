#pragma once

#include "controls/basics.h"

#include <QImage>
#include <QWidget>

#include <vector>

namespace zib::controls {

// A drawing surface whose drawing is kept and survives being covered. A drawing of one colour
// a row (a clear surface, a vertical gradient) is kept as those colours once it has been
// shown; any other drawing is kept as an image.
class Surface : public QWidget {
public:
    explicit Surface(QWidget *parent);

    ColorRef backColor() const { return m_backColor; }
    void setBackColor(ColorRef color);
    void clear();      // wipes the kept drawing to the background colour
    void repaintNow(); // shows the kept drawing at once
    QImage &image();   // the kept drawing as an image, always as large as the surface
    void onMouseDown(MouseDownHandler handler) { m_mouseDown = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void keepRowsIfUniform();
    void paintRows(QPainter &painter, const QRect &part) const;

    QImage m_image;           // the drawing, unless it is kept as rows
    std::vector<QRgb> m_rows; // or the colour of each row, in a drawing m_rowsWidth wide
    int m_rowsWidth = 0;
    bool m_imageHandedOut = false; // someone may have drawn on m_image since it was checked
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
