#include "widgets/listview.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStringListModel>
#include <QTimer>

namespace zib::widgets {

// The texts, and what a screen reader says of each (Qt reads the accessible text role).
class ListView::Entries : public QStringListModel {
public:
    using QStringListModel::QStringListModel;

    QStringList spoken;

    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::AccessibleTextRole && index.row() < spoken.size())
            return spoken[index.row()];
        return QStringListModel::data(index, role);
    }
};

ListView::ListView(QWidget *parent) : QListView(parent), m_entries(new Entries(this)) {
    setModel(m_entries);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListView::selectionMoved);
    connect(this, &QAbstractItemView::clicked, this, &ListView::clickedOn);
}

void ListView::setEntries(const QStringList &entries, const QStringList &spoken) {
    m_entries->spoken = spoken;
    m_entries->setStringList(entries);
}

QString ListView::entry(int row) const {
    return m_entries->index(row).data().toString();
}

void ListView::pick(int row) {
    selectionModel()->setCurrentIndex(m_entries->index(row), QItemSelectionModel::ClearAndSelect);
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
    scrollTo(m_entries->index(row));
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
        if (row == m_picked)
            emit entryPicked(row);
        else
            pick(row);
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace zib::widgets
