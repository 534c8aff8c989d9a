#include "controls/listbox.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace zib::controls {

ListBox::ListBox(QWidget *container) : QListWidget(container) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionMoved(); });
}

void ListBox::append(const QString &text) {
    addItem(text);
}

QString ListBox::itemText(int index) const {
    const QListWidgetItem *it = index >= 0 ? item(index) : nullptr;
    return it ? it->text() : QString();
}

void ListBox::setSelectedIndex(int index) {
    m_clearing = index < 0 || index >= count();
    if (m_clearing)
        clearSelection();
    else
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    m_clearing = false;
}

void ListBox::selectionMoved() {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    const int index = selected.isEmpty() ? -1 : selected.first().row();
    if (index == m_listIndex)
        return;
    if (index < 0 && !m_clearing) {
        // A user can pick another item but not unpick the selected one (Qt lets a Ctrl+click
        // or a drag off the items do that): the item stays selected and nothing is raised.
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->select(model()->index(m_listIndex, 0),
                                 QItemSelectionModel::ClearAndSelect);
        viewport()->update();
        return;
    }
    m_listIndex = index;
    if (index >= 0)
        scrollToItem(item(index));
    if (m_click)
        m_click();
}

void ListBox::keyPressEvent(QKeyEvent *event) {
    // Only a selection puts text on the clipboard: Qt's item views copy the current item on
    // Ctrl+C, which would put a name there in place of its code.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool ListBox::event(QEvent *event) {
    const bool handled = QListWidget::event(event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        event->accept();
        return true;
    }
    return handled;
}

int ListBox::top() const {
    return topTwips(this);
}
void ListBox::setTop(int twips) {
    moveTopTwips(this, twips);
}

void ListBox::setForeColor(ColorRef color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, toQColor(color));
    setPalette(pal);
}

void ListBox::moveEvent(QMoveEvent *event) {
    QListWidget::moveEvent(event);
    focusByPlace(this);
}

} // namespace zib::controls
