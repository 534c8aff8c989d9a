#pragma once

#include <QLabel>

namespace zib::widgets {

// A plain-text label in a black border: QFrame draws a plain box in the text's colour.
// Presses on it stay with it, so none moves the window.
class BorderedLabel : public QLabel {
    Q_OBJECT

public:
    explicit BorderedLabel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zib::widgets
