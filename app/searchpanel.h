#pragma once

#include <QWidget>

class QAbstractItemModel;
class QLineEdit;
class QListView;

namespace zib {

// The window's search: a field above a list of what it finds. The window fills the list's
// model as the text changes, and each reset of it selects the first row; the keys that move in the
// list work from the field, so the keyboard never leaves it while a user types and picks.
class SearchPanel : public QWidget {
    Q_OBJECT

public:
    SearchPanel(QAbstractItemModel *results, QWidget *parent);

    // Its children are named "searchField" and "searchResults".
    QString query() const;
    void setResultsFont(const QFont &font);

    // Shows the panel with an empty field that has the keyboard; queryChanged follows.
    void open();
    bool isOpen() const { return m_open; }
    // Hides the panel; closed follows.
    void close();

    int selectedRow() const;      // -1 when nothing is listed
    void selectRow(int row);      // and shows it
    QRect rowRect(int row) const; // in the panel

signals:
    void queryChanged(const QString &query);
    void chosen(int row); // Return in the field, or a left click on a row
    void closed();        // Escape, or close()
    // A right press on a row (selected first) or the menu key: the entry's own menu.
    void menuRequested(int row, const QPoint &globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestMenu(int row, const QPoint &inPanel);
    void moveSelection(int key);
    void showFirstResult();

    QLineEdit *m_field;
    QListView *m_results;
    QAbstractItemModel *m_rows;
    bool m_open = false;
};

} // namespace zib
