#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

class QPainter;

namespace zib::widgets {

// The face grey of three-dimensional controls.
inline const QColor kFaceGrey(212, 208, 200);

// One ring of a 3D edge, `inset` pixels in from the outside of an area of `size`.
void drawEdge(QPainter &painter, QSize size, int inset, QColor topLeft, QColor bottomRight);

// A box with the classic two-pixel sunken edge, painted, since the style's own frames differ
// from desktop to desktop; its children go in content(). It takes every press, so none falls
// through to the window and moves it.
class SunkenBox : public QWidget {
public:
    SunkenBox(QWidget *parent, const QRect &geometry, QColor inside);

    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace zib::widgets
