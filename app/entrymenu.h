#pragma once

#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace zib {

// The menu an entry opens on the right button or the menu key ("entryMenu", a child of its
// owner): an item that pins it among the favourites or unpins it, and on a picture
// "Copiar la imagen" ("copyImageAction", Ctrl+Shift+C), which copies the picture itself.
class EntryMenu : public QObject {
    Q_OBJECT

public:
    explicit EntryMenu(QWidget *owner);

    // Opens at globalPosition and returns at once; toggled or imageChosen follows when an
    // item is chosen. `picture`: the entry is a picture, and the menu offers its image.
    void popUp(bool pinned, const QPoint &globalPosition, bool picture = false);

signals:
    void toggled();
    void imageChosen();

private:
    QMenu *m_menu;
    QAction *m_toggle;
    QAction *m_copyImage;
};

} // namespace zib
