#pragma once

#include "controls/basics.h"

#include <QImage>
#include <QLabel>

namespace zib::controls {

// An image control: exactly as large as its picture, showing the first frame still.
class ImageBox : public QLabel, public IControl {
public:
    ImageBox(QWidget *container, const QString &picture);

    int top() const override;
    void setTop(int twips) override;
    void onMouseDown(MouseDownHandler handler) { m_mouseDown = std::move(handler); }
    void onClick(ClickHandler handler) { m_clicks.onClick(std::move(handler)); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    MouseDownHandler m_mouseDown;
    Clicks m_clicks;
};

} // namespace zib::controls
