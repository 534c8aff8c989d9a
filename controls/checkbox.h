#pragma once

#include "controls/basics.h"

#include <QCheckBox>

namespace zib::controls {

// A check box whose click event follows every change of its value, by user or code.
class CheckBox : public QCheckBox, public IControl {
public:
    CheckBox(QWidget *container, const QString &caption);

    int value() const; // 0 clear, 1 checked, 2 grayed
    void setValue(int value);
    int top() const override;
    void setTop(int twips) override;
    void setColors(ColorRef foreground, ColorRef background);
    void onClick(ClickHandler handler) { m_click = std::move(handler); }

protected:
    // The whole box toggles, caption and the blank beside it included, and takes every press,
    // so none falls through to the form beneath and moves the window.
    bool hitButton(const QPoint &pos) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    ClickHandler m_click;
};

} // namespace zib::controls
