#pragma once

#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace zib {

// The menu an entry opens on the right button or the menu key ("favoriteMenu", a child of its
// owner): one item that pins it among the favourites or unpins it.
class FavoriteMenu : public QObject {
    Q_OBJECT

public:
    explicit FavoriteMenu(QWidget *owner);

    // Opens at globalPosition and returns at once; toggled follows when the item is chosen.
    void popUp(bool pinned, const QPoint &globalPosition);

signals:
    void toggled();

private:
    QMenu *m_menu;
    QAction *m_toggle;
};

} // namespace zib
