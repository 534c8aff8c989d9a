#include "window_fixture.h"

#include <QAction>

using namespace zib;

namespace {

QRect twips(int left, int top, int width, int height) {
    const int t = platform::kTwipsPerPixel;
    return QRect(left / t, top / t, width / t, height / t);
}

} // namespace

TEST_F(Window, FrameAndClientAreaHaveTheirDesignedSizes) {
    EXPECT_EQ(w.size(), QSize(359, 245));
    EXPECT_EQ(w.client()->geometry(), QRect(3, 3, 353, 239));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(w.minimumSize() != w.maximumSize()) << "the frame is fixed";
}

TEST_F(Window, EveryControlSitsInItsContainerAtItsPlace) {
    QWidget *strip = w.barra->inner();
    QWidget *area = w.client();
    const struct {
        const char *name;
        QWidget *control;
        QWidget *container;
        QRect place;
    } table[] = {
        {"barra", w.barra, area, twips(0, 0, 5385, 360)},
        {"lbl_minimo", w.lbl_minimo, strip, twips(4425, 0, 240, 315)},
        {"lbl_salir", w.lbl_salir, strip, twips(4950, 0, 315, 315)},
        {"Label1(0)", w.Label1[0], strip, twips(900, -15, 1440, 315)},
        {"Image1", w.Image1, strip, twips(150, 30, 270, 270)},
        {"Image2", w.Image2, strip, twips(4425, 60, 780, 210)},
        {"Label1(1)", w.Label1[1], strip, twips(915, -15, 1440, 315)},
        {"Lista1", w.Lista1, area, twips(75, 450, 2490, 1230)},
        {"muestra", w.muestra, area, twips(2700, 675, 2490, 540)},
        {"lbl_X", w.lbl_X, area, twips(2700, 1425, 1215, 285)},
        {"onTop", w.onTop, area, twips(4200, 1425, 1065, 270)},
        {"Picture1", w.Picture1, area, twips(75, 1800, 5115, 1665)},
        {"ListaA", w.ListaA, area, twips(75, 4425, 2490, 1620)},
        {"ListaB", w.ListaB, area, twips(2700, 4425, 2490, 1620)},
        {"Lista2", w.Lista2, area, twips(300, 6225, 3090, 840)},
    };
    for (const auto &row : table) {
        EXPECT_EQ(row.control->parentWidget(), row.container) << row.name;
        EXPECT_EQ(row.control->geometry(), row.place) << row.name;
    }
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 359, 24)) << "the strip has no border";
    EXPECT_EQ(w.Picture1->inner()->geometry(), QRect(2, 2, 337, 107)) << "sunken border";
}

TEST_F(Window, StripChildrenStackFrontToBackAsDesigned) {
    QList<QWidget *> backToFront;
    for (QObject *child : w.barra->inner()->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            backToFront << widget;
    const QList<QWidget *> expected = {w.Label1[1], w.Image2,    w.Image1,
                                       w.Label1[0], w.lbl_salir, w.lbl_minimo};
    EXPECT_EQ(backToFront, expected);
    // The hit areas lie over the glyph strip; the greyed glyph has none.
    QWidget *strip = w.barra->inner();
    EXPECT_EQ(strip->childAt(295 + 8, 10), w.lbl_minimo);
    EXPECT_EQ(strip->childAt(295 + 44, 10), w.lbl_salir);
    EXPECT_EQ(strip->childAt(295 + 25, 10), w.Image2);
    EXPECT_EQ(strip->childAt(70, 10), w.Label1[0]);
}

TEST_F(Window, TabOrderFollowsTheDesignedIndices) {
    const QList<QWidget *> expected = {w.onTop, w.Lista1, w.Lista2, w.Picture1, w.ListaB, w.ListaA};
    EXPECT_EQ(tabStops(w), expected);
    for (QWidget *label : {static_cast<QWidget *>(w.muestra), static_cast<QWidget *>(w.lbl_X),
                           static_cast<QWidget *>(w.Label1[0]), static_cast<QWidget *>(w.Image1)})
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

TEST_F(Window, MenuTreeHasItsFourItemsUnderAHiddenRoot) {
    EXPECT_EQ(w.mnu_top.title(), QStringLiteral("Opciones"));
    EXPECT_FALSE(w.mnu_top.isVisible());
    QStringList captions;
    for (const QAction *item : w.mnu_top.actions()) {
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        EXPECT_TRUE(item->isVisible()) << item->text().toStdString();
    }
    EXPECT_EQ(captions, QStringList({"Mostrar", "Minimizar", "-", "E&xit"}));
    const QList<QAction *> named = {w.mnushow, w.mnuTray, w.xx, w.mnuexit};
    EXPECT_EQ(w.mnu_top.actions(), named);
    EXPECT_TRUE(w.xx->isSeparator());
}

TEST_F(Window, ControlsStartWithTheirDesignedContent) {
    EXPECT_EQ(w.muestra->caption(), QStringLiteral("*<:-)"));
    EXPECT_EQ(w.muestra->fontSize(), 18);
    EXPECT_TRUE(w.muestra->font().bold());
    EXPECT_EQ(w.muestra->alignment(), Qt::AlignCenter);
    EXPECT_EQ(w.lbl_X->caption(), QStringLiteral("Acronimos"));
    EXPECT_EQ(w.lbl_X->fontSize(), 9.75);
    EXPECT_FALSE(w.lbl_X->font().bold());
    EXPECT_EQ(w.onTop->text(), QStringLiteral("On Top"));
    EXPECT_EQ(w.onTop->value(), 1);
    for (controls::Label *caption : w.Label1) {
        EXPECT_EQ(caption->caption(), QStringLiteral("ZIB v1.0"));
        EXPECT_EQ(caption->fontSize(), 12);
    }
    EXPECT_EQ(w.Label1[0]->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(w.Label1[1]->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    for (controls::ListBox *list : {w.Lista1, w.Lista2, w.ListaA, w.ListaB})
        EXPECT_EQ(list->itemCount(), 0);
    EXPECT_EQ(w.ListaA->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(w.ListaB->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(w.Image1->size(), QSize(18, 18)) << "the logo is loaded at its own size";
    EXPECT_EQ(w.Image2->size(), QSize(52, 14)) << "the glyph strip is loaded at its own size";
}

TEST_F(Window, APressOnTheCaptionNeverReachesTheStrip) {
    int stripPresses = 0;
    w.barra->inner()->onMouseDown([&](int, int, float, float) { ++stripPresses; });
    QTest::mousePress(w.Label1[0], Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(w.Image2, Qt::LeftButton, {}, QPoint(25, 7));
    EXPECT_EQ(stripPresses, 0);
    QTest::mousePress(w.barra->inner(), Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(stripPresses, 1);
}

TEST_F(Shown, OpensWithTheFirstEmoticonShownAndCopied) {
    EXPECT_EQ(w.Lista1->selectedIndex(), 0);
    EXPECT_EQ(w.Lista1->selectedText(), QStringLiteral("Angel 1"));
    EXPECT_EQ(w.muestra->caption(), QStringLiteral("(A)"));
    EXPECT_EQ(w.muestra->fontSize(), 18);
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));
    EXPECT_EQ(w.Lista1->itemCount(), 88);
    EXPECT_EQ(w.Lista2->itemCount(), 88);
}

TEST_F(Shown, OffPageListsAreVisibleButBelowTheClientArea) {
    for (controls::ListBox *list : {w.ListaA, w.ListaB, w.Lista2}) {
        EXPECT_TRUE(list->isVisible());
        EXPECT_GE(list->y(), w.client()->height());
    }
}

TEST_F(Shown, KeyboardAndMouseSelectionShowAndCopyTheCode) {
    w.Lista1->setFocus();
    const struct {
        int position;
        const char *code;
    } steps[] = {{1, "0:-)"}, {12, "(&&)"}, {36, "(_8-(|)"}, {68, "*<:-)"}, {87, "(D)"}};
    int at = 0;
    for (const auto &step : steps) {
        while (at < step.position) {
            QTest::keyClick(w.Lista1, Qt::Key_Down);
            ++at;
        }
        EXPECT_EQ(w.Lista1->selectedIndex(), step.position);
        EXPECT_EQ(w.muestra->caption(), QString::fromUtf8(step.code));
        EXPECT_EQ(w.muestra->fontSize(), 18);
        EXPECT_EQ(clipboardText(), QString::fromUtf8(step.code));
    }
    QTest::keyClick(w.Lista1, Qt::Key_Home);
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));

    clickRow(w.Lista1, 6);
    EXPECT_EQ(w.muestra->caption(), QStringLiteral(":-*"));
    EXPECT_EQ(clipboardText(), QStringLiteral(":-*"));
}

TEST_F(Shown, PreviewFitsTheLongestMeaningAndShowsAmpersandsAsThemselves) {
    const QString longest = QStringLiteral("Riendome tanto que me duele el ombligo");
    w.muestra->setFontSize(10);
    w.muestra->setCaption(longest);
    const QRect inside = w.muestra->contentsRect();
    const QRect needed =
        w.muestra->fontMetrics().boundingRect(inside, Qt::AlignCenter | Qt::TextWordWrap, longest);
    EXPECT_TRUE(inside.contains(needed)) << needed.width() << "x" << needed.height();

    // As plain text "(&&)" keeps both ampersands: rendered, it differs from "(&)".
    auto render = [&](const char *text) {
        w.muestra->setCaption(QString::fromLatin1(text));
        return w.muestra->grab().toImage();
    };
    w.muestra->setFontSize(18);
    EXPECT_NE(render("(&&)"), render("(&)"));
}

TEST_F(Shown, AListNeverLosesItsSelectionOrCopiesANameByItself) {
    clickRow(w.Lista1, 12);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // Qt would unpick the item on a Ctrl+click and copy its name on Ctrl+C.
    QTest::mouseClick(w.Lista1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      w.Lista1->rowRect(12).center());
    QTest::keyClick(w.Lista1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(w.Lista1->selectedIndex(), 12);
    EXPECT_TRUE(w.Lista1->selectionModel()->isRowSelected(12));
    EXPECT_EQ(w.muestra->caption(), QStringLiteral("(&&)"));
    EXPECT_EQ(clipboardText(), QStringLiteral("kept"));
    w.Lista1->setSelectedIndex(-1); // code may still clear it
    EXPECT_EQ(w.Lista1->selectedIndex(), -1);
}
