#include "app/entrymenu.h"
#include "app/searchpanel.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

using zib::EntryMenu;
using zib::SearchPanel;

namespace {

class SearchPanelTest : public testing::Test {
protected:
    SearchPanelTest() : panel(&rows, &window) {
        window.resize(353, 239);
        panel.setGeometry(5, 120, 341, 111);
        window.show();
        // The list answers the field as the window does: a row for each letter typed.
        QObject::connect(&panel, &SearchPanel::queryChanged, [this](const QString &query) {
            QStringList letters;
            for (const QChar c : query)
                letters << QString(c);
            rows.setStringList(letters);
        });
    }
    void type(const QString &text) { QTest::keyClicks(field, text); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(field, key, modifiers);
    }

    QWidget window;
    QStringListModel rows;
    SearchPanel panel;
    QLineEdit *const field = panel.findChild<QLineEdit *>(QStringLiteral("searchField"));
    QListView *const results = panel.findChild<QListView *>(QStringLiteral("searchResults"));
};

TEST_F(SearchPanelTest, TypingListsAtOnceWithTheFirstRowSelected) {
    EXPECT_FALSE(panel.isVisible());
    panel.open();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(window.focusWidget(), field);
    EXPECT_EQ(panel.selectedRow(), -1);
    type("abc");
    EXPECT_EQ(results->model()->rowCount(), 3);
    EXPECT_EQ(panel.selectedRow(), 0);
    type("d");
    EXPECT_EQ(panel.selectedRow(), 0) << "each new list starts at its first row";
}

TEST_F(SearchPanelTest, UpAndDownMoveFromTheFieldAndReturnChooses) {
    panel.open();
    type("abcdefghijklmnopqrstuvwxyz");
    QSignalSpy chosen(&panel, &SearchPanel::chosen);
    const int lastRow = 25;
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {
        {Qt::Key_Up, 0}, // stays at the first row
        {Qt::Key_Down, 1},
        {Qt::Key_Down, 2},
        {Qt::Key_Up, 1},
    };
    for (const auto &step : steps) {
        press(step.key);
        EXPECT_EQ(panel.selectedRow(), step.row) << QTest::toString(step.key);
        EXPECT_EQ(window.focusWidget(), field);
    }
    // How many rows a page holds depends on the fonts: Page Down moves a page further each
    // time, more than one row, until it reaches the last row and stays there.
    int previous = panel.selectedRow();
    for (int pages = 0; previous != lastRow; ++pages) {
        ASSERT_LT(pages, lastRow) << "Page Down never reached the last row";
        press(Qt::Key_PageDown);
        EXPECT_TRUE(panel.selectedRow() - previous > 1 || panel.selectedRow() == lastRow)
            << "from row " << previous << " to " << panel.selectedRow();
        previous = panel.selectedRow();
        EXPECT_EQ(window.focusWidget(), field);
    }
    press(Qt::Key_PageDown);
    EXPECT_EQ(panel.selectedRow(), lastRow) << "stays at the last row";
    press(Qt::Key_PageUp);
    EXPECT_LT(panel.selectedRow(), lastRow - 1) << "a page back: more than one row";
    EXPECT_EQ(chosen.count(), 0);
    press(Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), panel.selectedRow());
    EXPECT_EQ(field->text().size(), 26) << "the keys moved, they typed nothing";
}

TEST_F(SearchPanelTest, ALeftClickChoosesARowAndARightPressAsksForItsMenu) {
    panel.open();
    type("abcd");
    QSignalSpy chosen(&panel, &SearchPanel::chosen);
    QSignalSpy menu(&panel, &SearchPanel::menuRequested);
    QWidget *rows = results->viewport();
    const QPoint third = rows->mapFrom(&panel, panel.rowRect(2).center());
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, third);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    EXPECT_EQ(window.focusWidget(), field) << "a click leaves the keyboard in the field";

    const QPoint second = rows->mapFrom(&panel, panel.rowRect(1).center());
    QContextMenuEvent rightPress(QContextMenuEvent::Mouse, second, rows->mapToGlobal(second));
    QCoreApplication::sendEvent(rows, &rightPress);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toInt(), 1);
    EXPECT_EQ(panel.selectedRow(), 1) << "the row is selected before its menu opens";
    EXPECT_EQ(chosen.count(), 1) << "a right press copies nothing";

    press(Qt::Key_Down);
    press(Qt::Key_Menu);
    press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(menu.count(), 3);
    EXPECT_EQ(menu.at(1).at(0).toInt(), 2);
    EXPECT_EQ(menu.at(1).at(1).toPoint(), panel.mapToGlobal(panel.rowRect(2).center()));
}

TEST_F(SearchPanelTest, EscapeClosesAndOpeningAgainStartsEmpty) {
    QSignalSpy closed(&panel, &SearchPanel::closed);
    QSignalSpy queries(&panel, &SearchPanel::queryChanged);
    panel.open();
    type("as");
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(closed.count(), 1);
    queries.clear();
    panel.open();
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_EQ(queries.count(), 1) << "the empty field lists what it lists for nothing typed";
    EXPECT_EQ(queries.at(0).at(0).toString(), QString());
    panel.open(); // already open: nothing changes
    EXPECT_EQ(queries.count(), 1);
}

TEST(EntryMenuTest, NamesWhatItsItemsDoAndRunsThemFromTheKeyboard) {
    QWidget owner;
    owner.show();
    EntryMenu entryMenu(&owner);
    QMenu *const menu = owner.findChild<QMenu *>(QStringLiteral("entryMenu"));
    ASSERT_NE(menu, nullptr);
    QSignalSpy toggled(&entryMenu, &EntryMenu::toggled);
    QSignalSpy imageChosen(&entryMenu, &EntryMenu::imageChosen);
    const auto shownItems = [menu] {
        QStringList items;
        for (const QAction *action : menu->actions())
            if (action->isVisible())
                items << action->text();
        return items;
    };
    for (const bool pinned : {false, true}) {
        entryMenu.popUp(pinned, owner.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(shownItems(), QStringList{pinned ? QString("Quitar de favoritos")
                                                   : QString("Añadir a favoritos")});
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_FALSE(menu->isVisible());
    }
    EXPECT_EQ(toggled.count(), 2);
    entryMenu.popUp(false, owner.mapToGlobal(QPoint(10, 10)));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(toggled.count(), 2) << "Escape closes the menu and pins nothing";

    // A picture's menu offers its image too, below the pin.
    entryMenu.popUp(false, owner.mapToGlobal(QPoint(10, 10)), true);
    EXPECT_EQ(shownItems(),
              (QStringList{QString("Añadir a favoritos"), QString("Copiar la imagen")}));
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(imageChosen.count(), 1);
    EXPECT_EQ(toggled.count(), 2) << "the pin's item did not run";
}

} // namespace
