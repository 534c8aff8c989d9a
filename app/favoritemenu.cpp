/*
 * Wraps a one-item menu whose choice is passed on as toggled; the caller keeps track of which
 * entry it concerns.
 */
#include "app/favoritemenu.h"

#include <QMenu>

namespace zib {

FavoriteMenu::FavoriteMenu(QWidget *owner)
    : QObject(owner), m_menu(new QMenu(owner)), m_toggle(m_menu->addAction(QString())) {
    m_menu->setObjectName(QStringLiteral("favoriteMenu"));
    connect(m_toggle, &QAction::triggered, this, &FavoriteMenu::toggled);
}

void FavoriteMenu::popUp(bool pinned, const QPoint &globalPosition) {
    // The action is made without text, so its label is set at each opening from the entry's
    // present state.
    m_toggle->setText(pinned ? tr("Quitar de favoritos") : tr("Añadir a favoritos"));
    m_menu->popup(globalPosition, m_toggle);
    m_menu->setActiveAction(m_toggle); // Return chooses it, as after a press of Down
}

} // namespace zib
