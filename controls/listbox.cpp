#include "controls/listbox.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace zib::controls {

// The texts of a list box: one string a row, shared with whoever made them, and no item
// objects.
class TextListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void append(const QString &text) {
        beginInsertRows(QModelIndex(), int(m_texts.size()), int(m_texts.size()));
        m_texts.append(text);
        endInsertRows();
    }
    const QStringList &texts() const { return m_texts; }

    int rowCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : int(m_texts.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= m_texts.size() || role != Qt::DisplayRole)
            return {};
        return m_texts.at(index.row());
    }

private:
    QStringList m_texts;
};

ListBox::ListBox(QWidget *container) : QListView(container), m_texts(new TextListModel(this)) {
    setModel(m_texts);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionMoved(); });
}

void ListBox::append(const QString &text) {
    m_texts->append(text);
}

int ListBox::itemCount() const {
    return int(m_texts->texts().size());
}

QString ListBox::itemText(int index) const {
    return m_texts->texts().value(index);
}

int ListBox::rowAt(QPoint viewportPoint) const {
    return indexAt(viewportPoint).row();
}

QRect ListBox::rowRect(int row) const {
    return visualRect(m_texts->index(row));
}

QList<int> ListBox::rowsOf(const QString &text) const {
    const QStringList &texts = m_texts->texts();
    QList<int> rows;
    for (int r = 0; r < texts.size(); ++r)
        if (texts.at(r) == text)
            rows.append(r);
    return rows;
}

void ListBox::setSelectedIndex(int index) {
    m_clearing = index < 0 || index >= itemCount();
    if (m_clearing)
        clearSelection();
    else
        selectionModel()->setCurrentIndex(m_texts->index(index),
                                          QItemSelectionModel::ClearAndSelect);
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
        scrollTo(m_texts->index(index));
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
    QListView::keyPressEvent(event);
}

bool ListBox::event(QEvent *event) {
    const bool handled = QListView::event(event);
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
    QListView::moveEvent(event);
    focusByPlace(this);
}

} // namespace zib::controls
