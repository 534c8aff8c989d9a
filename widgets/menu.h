#pragma once

#include <QMenu>

namespace zib::widgets {

// A menu whose items react to the left button only; QMenu runs an item on the release of any
// button.
class LeftButtonMenu : public QMenu {
    Q_OBJECT

public:
    using QMenu::QMenu;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace zib::widgets
