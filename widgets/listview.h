#pragma once

#include <QElapsedTimer>
#include <QListView>

namespace zib::widgets {

// A list of entries, shown from any model, with one entry always picked once one has been. Qt's
// single selection lets a Ctrl+click or a drag off the entries empty it, copies an entry's text on
// Ctrl+C, and says nothing when the entry already selected is clicked again. Here the pick stays,
// and every change of it (by the user or by code) is reported, and so are a click on the picked
// entry and Space or Return on it.
class ListView : public QListView {
    Q_OBJECT

public:
    explicit ListView(QWidget *parent);

    // After a reset of the model, pickedRow() names the row picked before until pick().
    void setModel(QAbstractItemModel *model) override;
    QString entry(int row) const;              // its text; empty outside the entries
    int pickedRow() const { return m_picked; } // -1 before any
    void pick(int row);
    // True while a key moves the pick (the arrows, a letter that finds an entry): a move, as
    // against a choice by Return, Space or a click.
    bool movingByKeys() const { return m_movingByKeys; }

signals:
    void entryPicked(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void keyPressEvent(QKeyEvent *event) override;
    // Qt tells a screen reader that the list got the focus, not which entry is current: that
    // follows, as a move onto the entry would tell it.
    void focusInEvent(QFocusEvent *event) override;
    // Qt draws the picked entry alike with and without the focus: with it, a dotted frame
    // inside the entry shows where the keys go.
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void selectionMoved();
    void clickedOn(const QModelIndex &index);
    void tellCurrentEntry();

    int m_picked = -1;
    int m_pickedAtPress = -1; // what was picked when the last press came
    bool m_movingByKeys = false;
    QElapsedTimer m_typing; // since the last key of a search typed into the list
};

} // namespace zib::widgets
