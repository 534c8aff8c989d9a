#include "window_fixture.h"

#include "catalogs/palette.h"
#include "catalogs/search.h"
#include "catalogs/tables.h"

using namespace zib;

namespace {

QPoint cellCentre(const MainWindow &w, int n) {
    const Parts ui{w};
    return ui.paletteCells[size_t(n)]->rect().center();
}

void clickCell(MainWindow &w, int n, Qt::MouseButton button = Qt::LeftButton) {
    const Parts ui{w};
    QTest::mouseClick(ui.paletteCells[size_t(n)], button, {}, cellCentre(w, n));
}

// The page the window says shows, and what of each page is visible.
struct PageInSight {
    MainWindow::Page page;
    bool palette, acronyms, meanings;
    bool operator==(const PageInSight &o) const {
        return page == o.page && palette == o.palette && acronyms == o.acronyms &&
               meanings == o.meanings;
    }
};
PageInSight pageOf(const MainWindow &w) {
    const Parts ui{w};
    return {w.page(), ui.paletteBox->isVisible(), ui.acronymList->isVisible(),
            ui.meaningList->isVisible()};
}
constexpr PageInSight kPalettePage{MainWindow::Page::Palette, true, false, false};
constexpr PageInSight kAcronymPage{MainWindow::Page::Acronyms, false, true, true};

} // namespace

TEST_F(Window, PaletteCellsSitOnTheGridAtTheirPicturesSize) {
    for (int n = 0; n < zib::kPaletteCount; ++n) {
        const QAbstractButton *cell = ui.paletteCells[size_t(n)];
        EXPECT_EQ(cell->parentWidget(), ui.paletteBox->content()) << n;
        EXPECT_EQ(cell->pos(), QPoint(5 + 25 * (n % 13), 5 + 25 * (n / 13))) << n;
        EXPECT_EQ(cell->size(), n == 21 ? QSize(17, 19) : QSize(19, 19)) << n;
    }
}

TEST_F(Shown, PaletteShowsFirstFramesWithTransparentPixelsWhite) {
    const QImage box = ui.paletteBox->content()->grab().toImage();
    // Cell 2 and cell 44 have a transparent colour in their top-left pixel; cell 0 does not.
    for (int n : {2, 44, 21})
        EXPECT_EQ(QColor(box.pixel(ui.paletteCells[size_t(n)]->pos())), QColor(Qt::white)) << n;
    // The drawn cells are not blank: each shows more than the box's white.
    for (int n = 0; n < zib::kPaletteCount; ++n) {
        const QRect cell = ui.paletteCells[size_t(n)]->geometry();
        int coloured = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                coloured += QColor(box.pixel(x, y)) != QColor(Qt::white);
        EXPECT_GT(coloured, 20) << n;
    }
}

TEST_F(Shown, TheArrowsMoveAFramedFocusThroughTheGridAndReturnCopies) {
    const QColor mark = w.palette().color(QPalette::Highlight);
    const auto framed = [&](int n) {
        const QImage cell = ui.paletteCells[size_t(n)]->grab().toImage();
        for (int x = 0; x < cell.width(); ++x)
            if (QColor(cell.pixel(x, 0)) != mark ||
                QColor(cell.pixel(x, cell.height() - 1)) != mark)
                return false;
        return true;
    };
    ui.emoticonList->setFocus();
    QTest::keyClick(ui.emoticonList, Qt::Key_Tab);
    QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(w.focusWidget(), ui.paletteCells[0]);
    EXPECT_TRUE(framed(0));
    EXPECT_FALSE(framed(1));
    const struct {
        Qt::Key key;
        int cell; // where the focus is after it
    } moves[] = {{Qt::Key_Left, 0},  {Qt::Key_Up, 0},     {Qt::Key_Right, 1}, {Qt::Key_Down, 14},
                 {Qt::Key_Down, 27}, {Qt::Key_Down, 40},  {Qt::Key_Down, 40}, {Qt::Key_Left, 39},
                 {Qt::Key_End, 51},  {Qt::Key_Right, 51}, {Qt::Key_Home, 0},  {Qt::Key_Left, 0}};
    for (const auto &m : moves) {
        QTest::keyClick(w.focusWidget(), m.key);
        EXPECT_EQ(w.focusWidget(), ui.paletteCells[size_t(m.cell)]) << m.key << " to " << m.cell;
    }
    QTest::keyClick(w.focusWidget(), Qt::Key_Right);
    EXPECT_TRUE(framed(1));
    EXPECT_FALSE(framed(0)) << "the frame stayed behind";
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QString::fromLatin1(zib::kPictures[1].copied));
    // Tab leaves the palette from the cell the focus is on, and comes back to it.
    QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w.focusWidget(), ui.onTopBox);
    QTest::keyClick(w.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.focusWidget(), ui.paletteCells[1]);
}

TEST_F(Shown, ACellClickCopiesItsCodeAtCodeSize) {
    const struct {
        int n;
        const char *code;
    } cells[] = {{0, ":-)"}, {21, "(^)"}, {30, "(&)"}, {5, "<:o)"}, {51, ":-#"}};
    for (const auto &c : cells) {
        setPointSize(ui.preview, 10);
        clickCell(w, c.n);
        EXPECT_EQ(ui.preview->text(), QString::fromLatin1(c.code));
        EXPECT_EQ(ui.preview->font().pointSizeF(), 18);
        EXPECT_EQ(clipboardText(), QString::fromLatin1(c.code));
    }
}

TEST_F(Shown, ClicksBesideTheCellsOrWithOtherButtonsDoNothing) {
    clickCell(w, 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QWidget *box = ui.paletteBox->content();
    const QRect cell21 = ui.paletteCells[21]->geometry();
    const QPoint misses[] = {
        {2, 2},                                           // the margin before cell 0
        {ui.paletteCells[0]->geometry().right() + 3, 10}, // the gap after cell 0
        {cell21.right() + 1, cell21.center().y()},        // just beside cell 21's 17 pixels
        {cell21.right() + 2, cell21.center().y()},
        {10, ui.paletteCells[51]->geometry().bottom() + 3}, // below the last row
    };
    for (const QPoint &at : misses) {
        ASSERT_EQ(box->childAt(at), nullptr) << at.x() << "," << at.y();
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
    }
    clickCell(w, 7, Qt::RightButton);
    clickCell(w, 7, Qt::MiddleButton);
    EXPECT_EQ(ui.preview->text(), QStringLiteral(":-)"));
    EXPECT_EQ(clipboardText(), QStringLiteral("kept"));
}

TEST_F(Shown, PageLabelSwapsThePagesAndTouchesNothingElse) {
    EXPECT_EQ(pageOf(w), kPalettePage);
    EXPECT_EQ(ui.pageSwitch->text(), QStringLiteral("Acronimos"));

    clickCell(w, 22);
    ui.emoticonList->pick(12);
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));

    const struct {
        const char *caption;
        PageInSight page;
    } after[] = {
        {"Emoticons", kAcronymPage}, {"Acronimos", kPalettePage}, {"Emoticons", kAcronymPage}};
    int selectedA = -1, selectedB = -1;
    for (const auto &state : after) {
        QTest::mouseClick(ui.pageSwitch, Qt::LeftButton);
        EXPECT_EQ(ui.pageSwitch->text(), QString::fromLatin1(state.caption));
        EXPECT_EQ(pageOf(w), state.page);
        EXPECT_EQ(ui.preview->text(), QStringLiteral("(&&)"));
        EXPECT_EQ(clipboardText(), QStringLiteral("from another program"));
        EXPECT_EQ(ui.emoticonList->pickedRow(), 12);
        EXPECT_EQ(ui.acronymList->pickedRow(), selectedA);
        EXPECT_EQ(ui.meaningList->pickedRow(), selectedB);
        if (selectedA < 0 && w.page() == MainWindow::Page::Acronyms) {
            clickRow(ui.acronymList, 59);
            clickRow(ui.meaningList, 10);
            selectedA = 59;
            selectedB = 10;
            EXPECT_EQ(ui.preview->font().pointSizeF(), 10);
            QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
            ui.emoticonList->pick(0);
            ui.emoticonList->pick(12); // back to "(&&)" at 18 points
            QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
            EXPECT_EQ(ui.preview->font().pointSizeF(), 18);
        }
    }
    // The right press on the label switches nothing.
    QTest::mouseClick(ui.pageSwitch, Qt::RightButton);
    EXPECT_EQ(pageOf(w), kAcronymPage);
    EXPECT_EQ(ui.pageSwitch->text(), QStringLiteral("Emoticons"));
}

TEST_F(Shown, AcronymPageCopiesBothWaysAtAcronymSize) {
    QTest::mouseClick(ui.pageSwitch, Qt::LeftButton);
    clickRow(ui.acronymList, 58);
    EXPECT_EQ(clipboardText(), QStringLiteral("Cuida tu trasero"));
    clickRow(ui.acronymList, 59);
    EXPECT_EQ(clipboardText(), QStringLiteral("Nos vemos"));
    EXPECT_EQ(ui.preview->font().pointSizeF(), 10);

    const QList<int> besos = rowsOf(ui.meaningList, QStringLiteral("Besos y abrazos"));
    ASSERT_EQ(besos.size(), 2);
    for (int row : besos) {
        clickRow(ui.meaningList, row);
        EXPECT_EQ(ui.preview->text(), QStringLiteral("H&K"));
        EXPECT_EQ(clipboardText(), QStringLiteral("H&K"));
    }
    clickRow(ui.emoticonList, 3);
    EXPECT_EQ(ui.preview->font().pointSizeF(), 18)
        << "an emoticon after an acronym is a code again";
}

TEST_F(Shown, MeaningsReadInSpanishAlphabeticalOrder) {
    // The order itself is checked against a collator by the catalog's unit test.
    ASSERT_EQ(ui.meaningList->model()->rowCount(), 306);
    for (int i = 0; i < ui.meaningList->model()->rowCount(); ++i)
        EXPECT_EQ(ui.meaningList->entry(i),
                  QString::fromUtf8(zib::kAcronyms[zib::kMeaningOrder[i]].copied))
            << i;
    const int aMi = rowsOf(ui.meaningList, QStringLiteral("A mi me funciona")).value(0, -1);
    EXPECT_EQ(aMi, 0) << "a space sorts before any letter";
    // "¿como?" files among the words in C, not after "Z"; "ya veo" after "Vete al diablo".
    auto firstLetter = [&](const QString &text) {
        return ui.meaningList->entry(rowsOf(ui.meaningList, text).value(0, -1))
            .remove(QChar(u'¿'))
            .at(0)
            .toUpper();
    };
    const int como = rowsOf(ui.meaningList, QStringLiteral("¿como?")).value(0, -1);
    EXPECT_EQ(ui.meaningList->entry(como - 1).at(0).toUpper(), QChar('C'));
    EXPECT_EQ(firstLetter(QStringLiteral("¿como?")), QChar('C'));
    EXPECT_FALSE(ui.meaningList->entry(305).startsWith(QChar(u'¿')));
    const QList<int> love = rowsOf(ui.meaningList, QStringLiteral("Te amo"));
    ASSERT_EQ(love.size(), 3);
    EXPECT_EQ(love[2] - love[0], 2) << "equal items stand together";
}

TEST_F(Shown, TabStopsOnlyAtTheControlsInSightInTheirOrder) {
    const QList<QWidget *> palette{ui.onTopBox, ui.emoticonList, ui.pageSwitch, ui.paletteCells[0]};
    const QList<QWidget *> acronyms{ui.onTopBox, ui.emoticonList, ui.pageSwitch, ui.acronymList,
                                    ui.meaningList};
    EXPECT_EQ(tabStops(w), palette);
    QTest::mouseClick(ui.pageSwitch, Qt::LeftButton);
    EXPECT_EQ(tabStops(w), acronyms);

    // A list that goes out of sight with the focus hands it on to one in sight.
    ui.acronymList->setFocus();
    QTest::mouseClick(ui.pageSwitch, Qt::LeftButton);
    EXPECT_EQ(tabStops(w), palette);
    ASSERT_TRUE(w.focusWidget());
    EXPECT_LT(w.focusWidget()->y(), ui.background->height()) << "the focus stayed out of sight";

    // The box, the names, the switch, the palette, the box, the names: Down moves the names, no
    // hidden list.
    ui.onTopBox->setFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w.focusWidget(), ui.emoticonList);
    QTest::keyClick(w.focusWidget(), Qt::Key_Down);
    EXPECT_EQ(clipboardText(), QString::fromUtf8(zib::kEmoticons[1].copied));
}

// Every row --list shows is one a click copies, with the same text.
TEST_F(Shown, EveryListedEntryIsCopiedByAClickOnIt) {
    auto text = [](std::string_view utf8) {
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    };
    const struct {
        Entry::Kind catalog;
        widgets::ListView *list;
    } lists[] = {{Entry::Kind::Emoticon, ui.emoticonList}, {Entry::Kind::Acronym, ui.acronymList}};
    QTest::mouseClick(ui.pageSwitch, Qt::LeftButton);
    for (const auto &l : lists) {
        const std::vector<Entry> listed = search::entries(l.catalog);
        ASSERT_EQ(size_t(l.list->model()->rowCount()), listed.size());
        for (int row = int(listed.size()) - 1; row >= 0; --row) {
            clickRow(l.list, row);
            ASSERT_EQ(l.list->entry(row), text(listed[row].key)) << row;
            ASSERT_EQ(clipboardText(), text(listed[row].copied)) << listed[row].key;
        }
    }
    QTest::mouseClick(ui.pageSwitch, Qt::LeftButton);
    const std::vector<Entry> pictures = search::entries(Entry::Kind::Picture);
    ASSERT_EQ(pictures.size(), size_t(zib::kPaletteCount));
    for (int n = 0; n < zib::kPaletteCount; ++n) {
        clickCell(w, n);
        EXPECT_EQ(clipboardText(), text(pictures[n].copied)) << n;
    }
}
