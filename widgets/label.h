#pragma once

#include <QLabel>

namespace zib::widgets {

// A label that takes every press itself and reports a left click: a plain QLabel leaves its
// presses to its parent (which would move the window) and has no click. Its text is always
// plain, so "&" and a leading "<" show as themselves; it may carry a one-pixel black border,
// which QFrame would draw in the text's colour. One that takes the focus is pressed by Return
// and Space as a button is, and shows a mark while it has the focus.
class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(QWidget *parent);

    void setBlackBorder(bool on);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_border = false;
    bool m_leftPressed = false;
};

} // namespace zib::widgets
