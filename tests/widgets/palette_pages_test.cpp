#include "window_fixture.h"

#include "catalogs/palette.h"

using namespace zib;

namespace {

QPoint cellCentre(const principal &w, int n) {
    return w.iconoX[size_t(n)]->rect().center();
}

void clickCell(principal &w, int n, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(w.iconoX[size_t(n)], button, {}, cellCentre(w, n));
}

struct Tops {
    int picture, listA, listB;
    bool operator==(const Tops &o) const {
        return picture == o.picture && listA == o.listA && listB == o.listB;
    }
};
Tops topsOf(const principal &w) {
    return {w.Picture1->top(), w.ListaA->top(), w.ListaB->top()};
}

} // namespace

TEST_F(Window, PaletteCellsSitOnTheGridAtTheirPicturesSize) {
    for (int n = 0; n < zib::kPaletteCount; ++n) {
        controls::ImageBox *cell = w.iconoX[size_t(n)];
        EXPECT_EQ(cell->parentWidget(), w.Picture1->inner()) << n;
        EXPECT_EQ(cell->pos(), QPoint(zib::PaletteCellLeft(n) / 15, zib::PaletteCellTop(n) / 15));
        EXPECT_EQ(cell->size(), n == 21 ? QSize(17, 19) : QSize(19, 19)) << n;
    }
}

TEST_F(Shown, PaletteShowsFirstFramesWithTransparentPixelsWhite) {
    const QImage box = w.Picture1->inner()->grab().toImage();
    // Cell 2 and cell 44 have a transparent colour in their top-left pixel; cell 0 does not.
    for (int n : {2, 44, 21})
        EXPECT_EQ(QColor(box.pixel(w.iconoX[size_t(n)]->pos())), QColor(Qt::white)) << n;
    // The drawn cells are not blank: each shows more than the box's white.
    for (int n = 0; n < zib::kPaletteCount; ++n) {
        const QRect cell = w.iconoX[size_t(n)]->geometry();
        int coloured = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                coloured += QColor(box.pixel(x, y)) != QColor(Qt::white);
        EXPECT_GT(coloured, 20) << n;
    }
}

TEST_F(Shown, ACellClickCopiesItsCodeAtCodeSize) {
    const struct {
        int n;
        const char *code;
    } cells[] = {{0, ":-)"}, {21, "(^)"}, {30, "(&)"}, {5, "<:o)"}, {51, ":-#"}};
    for (const auto &c : cells) {
        w.muestra->setFontSize(10);
        clickCell(w, c.n);
        EXPECT_EQ(w.muestra->caption(), QString::fromLatin1(c.code));
        EXPECT_EQ(w.muestra->fontSize(), 18);
        EXPECT_EQ(clipboardText(), QString::fromLatin1(c.code));
    }
}

TEST_F(Shown, ClicksBesideTheCellsOrWithOtherButtonsDoNothing) {
    clickCell(w, 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QWidget *box = w.Picture1->inner();
    const QRect cell21 = w.iconoX[21]->geometry();
    const QPoint misses[] = {
        {2, 2},                                    // the margin before cell 0
        {w.iconoX[0]->geometry().right() + 3, 10}, // the gap after cell 0
        {cell21.right() + 1, cell21.center().y()}, // just beside cell 21's 17 pixels
        {cell21.right() + 2, cell21.center().y()},
        {10, w.iconoX[51]->geometry().bottom() + 3}, // below the last row
    };
    for (const QPoint &at : misses) {
        ASSERT_EQ(box->childAt(at), nullptr) << at.x() << "," << at.y();
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
    }
    clickCell(w, 7, Qt::RightButton);
    clickCell(w, 7, Qt::MiddleButton);
    EXPECT_EQ(w.muestra->caption(), QStringLiteral(":-)"));
    EXPECT_EQ(clipboardText(), QStringLiteral("kept"));
}

TEST_F(Shown, PageLabelSwapsThePagesAndTouchesNothingElse) {
    const Tops palette{1800, 4425, 4425};
    EXPECT_EQ(topsOf(w), palette);
    EXPECT_EQ(w.lbl_X->caption(), QStringLiteral("Acronimos"));

    clickCell(w, 22);
    w.Lista1->setSelectedIndex(12);
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));

    const struct {
        const char *caption;
        Tops tops;
    } after[] = {{"Emoticons", {5000, 1800, 1800}},
                 {"Acronimos", {1800, 5000, 5000}},
                 {"Emoticons", {5000, 1800, 1800}}};
    int selectedA = -1, selectedB = -1;
    for (const auto &state : after) {
        QTest::mouseClick(w.lbl_X, Qt::LeftButton);
        EXPECT_EQ(w.lbl_X->caption(), QString::fromLatin1(state.caption));
        EXPECT_EQ(topsOf(w), state.tops);
        EXPECT_EQ(w.muestra->caption(), QStringLiteral("(&&)"));
        EXPECT_EQ(clipboardText(), QStringLiteral("from another program"));
        EXPECT_EQ(w.Lista1->selectedIndex(), 12);
        EXPECT_EQ(w.ListaA->selectedIndex(), selectedA);
        EXPECT_EQ(w.ListaB->selectedIndex(), selectedB);
        if (selectedA < 0 && w.lbl_X->caption() == QLatin1String("Emoticons")) {
            clickRow(w.ListaA, 59);
            clickRow(w.ListaB, 10);
            selectedA = 59;
            selectedB = 10;
            EXPECT_EQ(w.muestra->fontSize(), 10);
            QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
            w.Lista1->setSelectedIndex(0);
            w.Lista1->setSelectedIndex(12); // back to "(&&)" at 18 points
            QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
            EXPECT_EQ(w.muestra->fontSize(), 18);
        }
    }
    // The right press on the label switches nothing.
    QTest::mouseClick(w.lbl_X, Qt::RightButton);
    EXPECT_EQ(w.lbl_X->caption(), QStringLiteral("Emoticons"));
}

TEST_F(Shown, AcronymPageCopiesBothWaysAtAcronymSize) {
    QTest::mouseClick(w.lbl_X, Qt::LeftButton);
    clickRow(w.ListaA, 58);
    EXPECT_EQ(clipboardText(), QStringLiteral("Cuida tu trasero"));
    clickRow(w.ListaA, 59);
    EXPECT_EQ(clipboardText(), QStringLiteral("Nos vemos"));
    EXPECT_EQ(w.muestra->fontSize(), 10);

    const QList<int> besos = w.ListaB->rowsOf(QStringLiteral("Besos y abrazos"));
    ASSERT_EQ(besos.size(), 2);
    for (int row : besos) {
        clickRow(w.ListaB, row);
        EXPECT_EQ(w.muestra->caption(), QStringLiteral("H&K"));
        EXPECT_EQ(clipboardText(), QStringLiteral("H&K"));
    }
    clickRow(w.Lista1, 3);
    EXPECT_EQ(w.muestra->fontSize(), 18) << "an emoticon after an acronym is a code again";
}

TEST_F(Shown, MeaningsReadInSpanishAlphabeticalOrder) {
    // The order itself is checked against a collator by the catalog's unit test.
    ASSERT_EQ(w.ListaB->itemCount(), 306);
    for (int i = 0; i < w.ListaB->itemCount(); ++i)
        EXPECT_EQ(w.ListaB->itemText(i),
                  QString::fromUtf8(zib::kAcronymRows[zib::kMeaningOrder[i]].meaning))
            << i;
    const int aMi = w.ListaB->rowsOf(QStringLiteral("A mi me funciona")).value(0, -1);
    EXPECT_EQ(aMi, 0) << "a space sorts before any letter";
    // "¿como?" files among the words in C, not after "Z"; "ya veo" after "Vete al diablo".
    auto firstLetter = [&](const QString &text) {
        return w.ListaB->itemText(w.ListaB->rowsOf(text).value(0, -1))
            .remove(QChar(u'¿'))
            .at(0)
            .toUpper();
    };
    const int como = w.ListaB->rowsOf(QStringLiteral("¿como?")).value(0, -1);
    EXPECT_EQ(w.ListaB->itemText(como - 1).at(0).toUpper(), QChar('C'));
    EXPECT_EQ(firstLetter(QStringLiteral("¿como?")), QChar('C'));
    EXPECT_FALSE(w.ListaB->itemText(305).startsWith(QChar(u'¿')));
    const QList<int> love = w.ListaB->rowsOf(QStringLiteral("Te amo"));
    ASSERT_EQ(love.size(), 3);
    EXPECT_EQ(love[2] - love[0], 2) << "equal items stand together";
}

TEST_F(Shown, TabStopsOnlyAtTheControlsInSightInTheirOrder) {
    const QList<QWidget *> palette{w.onTop, w.Lista1, w.Picture1};
    const QList<QWidget *> acronyms{w.onTop, w.Lista1, w.ListaB, w.ListaA};
    EXPECT_EQ(tabStops(w), palette);
    QTest::mouseClick(w.lbl_X, Qt::LeftButton);
    EXPECT_EQ(tabStops(w), acronyms);

    // A list that goes out of sight with the focus hands it on to one in sight.
    w.ListaA->setFocus();
    QTest::mouseClick(w.lbl_X, Qt::LeftButton);
    EXPECT_EQ(tabStops(w), palette);
    ASSERT_TRUE(w.focusWidget());
    EXPECT_LT(w.focusWidget()->y(), w.client()->height()) << "the focus stayed out of sight";

    // onTop, Lista1, Picture1, onTop, Lista1: Down moves the name list, no hidden one.
    w.onTop->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w.focusWidget(), w.Lista1);
    QTest::keyClick(w.focusWidget(), Qt::Key_Down);
    EXPECT_EQ(clipboardText(), w.Lista2->itemText(1));
}
