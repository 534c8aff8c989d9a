#include "app/entrymenu.h"

#include <QMenu>

namespace zib {

EntryMenu::EntryMenu(QWidget *owner)
    : QObject(owner), m_menu(new QMenu(owner)), m_toggle(m_menu->addAction(QString())),
      m_copyImage(m_menu->addAction(tr("Copiar la imagen"))) {
    m_menu->setObjectName(QStringLiteral("entryMenu"));
    m_copyImage->setObjectName(QStringLiteral("copyImageAction"));
    // Shown in the menu, and taken there; a focused cell of the palette takes it too.
    m_copyImage->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copyImage->setShortcutContext(Qt::WidgetShortcut);
    connect(m_toggle, &QAction::triggered, this, &EntryMenu::toggled);
    connect(m_copyImage, &QAction::triggered, this, &EntryMenu::imageChosen);
}

void EntryMenu::popUp(bool pinned, const QPoint &globalPosition, bool picture) {
    m_toggle->setText(pinned ? tr("Quitar de favoritos") : tr("Añadir a favoritos"));
    m_copyImage->setVisible(picture);
    m_menu->popup(globalPosition, m_toggle);
    m_menu->setActiveAction(m_toggle); // Return chooses it, as after a press of Down
}

} // namespace zib
