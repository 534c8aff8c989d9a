#pragma once

#include "platform/basics.h"
#include "platform/handles.h"

#include <QImage>
#include <QWidget>

namespace platform {

// Units of a surface's scale.
inline constexpr qint32 kScaleUser = 0;
inline constexpr qint32 kScaleTwips = 1;
inline constexpr qint32 kScalePixels = 3;

// A drawing surface whose drawing is kept in an image and survives being covered.
// Its scale measures the inner area from the top-left corner in twips (the default), pixels,
// or user units that span the width and height.
class Surface : public QWidget {
public:
    explicit Surface(QWidget *parent);

    ColorRef BackColor() const { return m_backColor; }
    void setBackColor(ColorRef color);
    void Cls();        // wipes the kept drawing to the background colour
    void Refresh();    // shows the kept drawing at once
    QImage &image();   // the kept drawing, always as large as the surface
    void onMouseDown(MouseDownHandler handler) { m_mouseDown = std::move(handler); }

    qint32 ScaleMode() const { return m_scaleMode; }
    // 0 returns to the last user scale (or makes one of the current extents); 1 and 3 switch
    // to twips and pixels. Any other unit is a RuntimeError.
    void setScaleMode(qint32 mode);
    float ScaleWidth() const;  // the inner width in the current unit
    float ScaleHeight() const; // the inner height in the current unit
    // Each switches to a user scale with its origin at the inner top-left corner; the other
    // extent keeps its value in the unit it was read in. Zero is a RuntimeError.
    void setScaleWidth(float width);
    void setScaleHeight(float height);

    // Draws a one-pixel line from (x1, y1) up to, not including, (x2, y2) in the current
    // scale onto the kept drawing.
    void Line(float x1, float y1, float x2, float y2, ColorRef color);

    // The device context: a handle that names this surface's kept drawing.
    Handle hDC();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPoint toPixels(float x, float y) const;

    QImage m_image;
    ColorRef m_backColor = 0x00FFFFFFu;
    MouseDownHandler m_mouseDown;
    qint32 m_scaleMode = kScaleTwips;
    bool m_hasUserScale = false;
    float m_userWidth = 0;
    float m_userHeight = 0;
    QObject *m_dc;
};

// The surface a device-context handle names, or nullptr.
Surface *surfaceOfDC(Handle hdc);

// A picture box: a surface, with or without the standard sunken border; its children live
// in the inner surface.
class PictureBox : public QWidget, public IControl {
public:
    // Placed in twips at construction, so its inner surface has its size before it is shown.
    PictureBox(QWidget *container, int left, int top, int width, int height, bool sunkenBorder);

    Surface *inner() const { return m_inner; }
    int Top() const override;
    void setTop(int twips) override;

    // The drawing operations act on the inner surface.
    void Cls() { m_inner->Cls(); }
    void Refresh() { m_inner->Refresh(); }
    qint32 ScaleMode() const { return m_inner->ScaleMode(); }
    void setScaleMode(qint32 mode) { m_inner->setScaleMode(mode); }
    float ScaleWidth() const { return m_inner->ScaleWidth(); }
    float ScaleHeight() const { return m_inner->ScaleHeight(); }
    void setScaleWidth(float width) { m_inner->setScaleWidth(width); }
    void setScaleHeight(float height) { m_inner->setScaleHeight(height); }
    void Line(float x1, float y1, float x2, float y2, ColorRef color) {
        m_inner->Line(x1, y1, x2, y2, color);
    }
    Handle hDC() { return m_inner->hDC(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_sunken;
    Surface *m_inner;
};

} // namespace platform
