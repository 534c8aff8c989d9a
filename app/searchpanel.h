#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListView;
class QStringListModel;

namespace zib {

// The window's search: a field above a list of what it finds. The window fills the list
// as the text changes; the keys that move in the list work from the field, so the keyboard
// never leaves it while a user types and picks.
class SearchPanel : public QWidget {
    Q_OBJECT

public:
    explicit SearchPanel(QWidget *parent);

    // Its children are named "searchField" and "searchResults".
    QString query() const;
    void setResultsFont(const QFont &font);

    // Shows the panel with an empty field that has the keyboard; queryChanged follows.
    void open();
    bool isOpen() const { return m_open; }
    // Hides the panel; closed follows.
    void close();

    // The rows to list, the first one selected.
    void showResults(const QStringList &rows);
    int selectedRow() const;      // -1 when nothing is listed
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

    QLineEdit *m_field;
    QListView *m_results;
    QStringListModel *m_rows;
    bool m_open = false;
};

} // namespace zib
