#pragma once

#include <QMenu>

namespace zib::controls {

// A pop-up menu whose items react to the left button only; QMenu runs an item on the release
// of any button.
class PopupMenu : public QMenu {
public:
    explicit PopupMenu(const QString &title, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace zib::controls
