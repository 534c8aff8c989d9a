#pragma once

#include <QListView>
#include <QStringList>

namespace zib::widgets {

// A list of texts with one entry always picked once one has been. Qt's single selection lets
// a Ctrl+click or a drag off the entries empty it, and copies an entry's text on Ctrl+C; here
// neither happens, and every change of the picked entry, by the user or by code, is reported.
class ListView : public QListView {
    Q_OBJECT

public:
    explicit ListView(QWidget *parent);

    // `spoken`, row by row, is what a screen reader says of an entry in place of its text.
    void setEntries(const QStringList &entries, const QStringList &spoken = {});
    QString entry(int row) const;              // empty outside the entries
    int pickedRow() const { return m_picked; } // -1 before any
    void pick(int row);

signals:
    void entryPicked(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectionMoved();

    class Entries;
    Entries *m_entries;
    int m_picked = -1;
};

} // namespace zib::widgets
