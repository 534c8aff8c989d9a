#include "controls/checkbox.h"

#include <QMouseEvent>

namespace zib::controls {

CheckBox::CheckBox(QWidget *container, const QString &caption) : QCheckBox(caption, container) {
    connect(this, &QCheckBox::stateChanged, this, [this] {
        if (m_click)
            m_click();
    });
}

int CheckBox::value() const {
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CheckBox::setValue(int value) {
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

int CheckBox::top() const {
    return topTwips(this);
}
void CheckBox::setTop(int twips) {
    moveTopTwips(this, twips);
}

bool CheckBox::hitButton(const QPoint &pos) const {
    return rect().contains(pos);
}

void CheckBox::mousePressEvent(QMouseEvent *event) {
    QCheckBox::mousePressEvent(event);
    event->accept();
}

void CheckBox::setColors(ColorRef foreground, ColorRef background) {
    // A button fills its background with the Button role, not Window.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, toQColor(foreground));
    pal.setColor(QPalette::ButtonText, toQColor(foreground));
    pal.setColor(QPalette::Button, toQColor(background));
    setPalette(pal);
    setAutoFillBackground(true);
}

void CheckBox::moveEvent(QMoveEvent *event) {
    QCheckBox::moveEvent(event);
    focusByPlace(this);
}

} // namespace zib::controls
