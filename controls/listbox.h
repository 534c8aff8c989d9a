#pragma once

#include "controls/basics.h"

#include <QListView>
#include <QStringList>

namespace zib::controls {

class TextListModel;

// A single-selection list box of texts.
class ListBox : public QListView, public IListBox {
public:
    explicit ListBox(QWidget *container);

    void append(const QString &text) override;
    int itemCount() const override;
    QString itemText(int index) const override;
    int selectedIndex() const override { return m_listIndex; }
    void setSelectedIndex(int index) override;
    QString selectedText() const override { return itemText(m_listIndex); }
    void repaintNow() override { viewport()->repaint(); }
    int top() const override;
    void setTop(int twips) override;

    void setForeColor(ColorRef color);
    int rowAt(QPoint viewportPoint) const;        // -1 where no item is
    QRect rowRect(int row) const;                 // in the viewport; empty outside the items
    QList<int> rowsOf(const QString &text) const; // the rows whose text is exactly this
    void onClick(ClickHandler handler) { m_click = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Presses on the frame, or below the last item, stay in the list: a scroll area leaves
    // the presses on itself unhandled, and they would reach the form.
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void selectionMoved();

    TextListModel *m_texts;
    int m_listIndex = -1;
    bool m_clearing = false; // code, not the user, is clearing the selection
    ClickHandler m_click;
};

} // namespace zib::controls
