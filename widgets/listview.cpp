#include "widgets/listview.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>

namespace zib::widgets {

ListView::ListView(QWidget *parent) : QListView(parent) {
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    connect(this, &QAbstractItemView::clicked, this, &ListView::clickedOn);
}

void ListView::setModel(QAbstractItemModel *model) {
    QListView::setModel(model);
    // Each model comes with a selection model of its own.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListView::selectionMoved);
}

QString ListView::entry(int row) const {
    return model() ? model()->index(row, 0).data().toString() : QString();
}

void ListView::pick(int row) {
    if (model())
        selectionModel()->setCurrentIndex(model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect);
}

QItemSelectionModel::SelectionFlags ListView::selectionCommand(const QModelIndex &index,
                                                               const QEvent *event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // Nothing the user does empties the selection: no deselecting, no selecting of nothing.
    if (event && (!index.isValid() || (command & QItemSelectionModel::Deselect)))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void ListView::selectionMoved() {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    if (row == m_picked)
        return;
    m_picked = row;
    if (row < 0)
        return;
    scrollTo(model()->index(row, 0));
    emit entryPicked(row);
}

void ListView::focusInEvent(QFocusEvent *event) {
    QListView::focusInEvent(event);
    // After the event: Qt tells of the list's own focus once the event has been delivered.
    QTimer::singleShot(0, this, &ListView::tellCurrentEntry);
}

void ListView::paintEvent(QPaintEvent *event) {
    QListView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    QPainter painter(viewport());
    const bool picked = selectionModel()->isSelected(current);
    painter.setPen(
        QPen(palette().color(picked ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
    painter.drawRect(visualRect(current).adjusted(0, 0, -1, -1));
}

void ListView::tellCurrentEntry() {
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(current.row());
    QAccessible::updateAccessibility(&focused);
}

void ListView::mousePressEvent(QMouseEvent *event) {
    m_pickedAtPress = m_picked;
    QListView::mousePressEvent(event);
}

void ListView::clickedOn(const QModelIndex &index) {
    // A press that picked another entry has reported it already.
    if (index.row() == m_picked && index.row() == m_pickedAtPress)
        emit entryPicked(m_picked);
}

void ListView::keyPressEvent(QKeyEvent *event) {
    // Only a pick puts text on the clipboard, never the entry's own text.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    // A space typed within a search is part of what is searched for.
    const bool searching =
        m_typing.isValid() && m_typing.elapsed() < QApplication::keyboardInputInterval();
    const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const QScopedValueRollback<bool> moving(m_movingByKeys, true);
    if (typed && (event->key() != Qt::Key_Space || searching)) {
        m_typing.start();
        QListView::keyPressEvent(event);
        return;
    }
    const bool choose = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                        event->key() == Qt::Key_Enter;
    const int row = currentIndex().isValid() ? currentIndex().row() : m_picked;
    if (choose && !(event->modifiers() & ~Qt::KeypadModifier) && row >= 0) {
        event->accept();
        m_movingByKeys = false;
        if (row == m_picked)
            emit entryPicked(row);
        else
            pick(row);
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace zib::widgets
