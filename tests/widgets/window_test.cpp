#include "window_fixture.h"

#include <QAction>

using namespace zib;

TEST_F(Window, FrameAndClientAreaHaveTheirSizes) {
    EXPECT_EQ(w.size(), QSize(359, 245));
    EXPECT_EQ(w.background->geometry(), QRect(3, 3, 353, 239));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(w.minimumSize() != w.maximumSize()) << "the frame is fixed";
}

TEST_F(Window, EveryControlSitsInItsContainerAtItsPlace) {
    QWidget *strip = w.titleStrip;
    QWidget *area = w.background;
    const struct {
        const char *name;
        QWidget *control;
        QWidget *container;
        QRect place;
    } table[] = {
        {"title strip", w.titleStrip, area, QRect(0, 0, 359, 24)},
        {"minimise", w.minimiseButton, strip, QRect(295, 0, 16, 21)},
        {"close", w.closeButton, strip, QRect(330, 0, 21, 21)},
        {"caption", w.caption, strip, QRect(60, -1, 96, 21)},
        {"logo", w.logo, strip, QRect(10, 2, 18, 18)},
        {"glyphs", w.titleGlyphs, strip, QRect(295, 4, 52, 14)},
        {"caption shadow", w.captionShadow, strip, QRect(61, -1, 96, 21)},
        {"emoticons", w.emoticonList, area, QRect(5, 30, 166, 82)},
        {"preview", w.preview, area, QRect(180, 45, 166, 36)},
        {"page switch", w.pageSwitch, area, QRect(180, 95, 81, 19)},
        {"on top", w.onTopBox, area, QRect(280, 95, 71, 18)},
        {"palette", w.paletteBox, area, QRect(5, 120, 341, 111)},
        {"acronyms", w.acronymList, area, QRect(5, 295, 166, 108)},
        {"meanings", w.meaningList, area, QRect(180, 295, 166, 108)},
    };
    for (const auto &row : table) {
        EXPECT_EQ(row.control->parentWidget(), row.container) << row.name;
        EXPECT_EQ(row.control->geometry(), row.place) << row.name;
    }
    EXPECT_EQ(w.paletteBox->content()->geometry(), QRect(2, 2, 337, 107)) << "sunken border";
}

TEST_F(Window, StripChildrenStackFrontToBack) {
    QList<QWidget *> backToFront;
    for (QObject *child : w.titleStrip->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            backToFront << widget;
    const QList<QWidget *> expected = {w.captionShadow, w.titleGlyphs, w.logo,
                                       w.caption,       w.closeButton, w.minimiseButton};
    EXPECT_EQ(backToFront, expected);
    // The hit areas lie over the glyph strip; the greyed glyph has none.
    QWidget *strip = w.titleStrip;
    EXPECT_EQ(strip->childAt(295 + 8, 10), w.minimiseButton);
    EXPECT_EQ(strip->childAt(295 + 44, 10), w.closeButton);
    EXPECT_EQ(strip->childAt(295 + 25, 10), w.titleGlyphs);
    EXPECT_EQ(strip->childAt(70, 10), w.caption);
}

TEST_F(Window, TabOrderRunsFromTheBoxThroughTheListsAndThePalette) {
    QList<QWidget *> chain;
    const QList<QWidget *> stops = {w.onTopBox,        w.emoticonList, w.pageSwitch,
                                    w.paletteCells[0], w.acronymList,  w.meaningList};
    QWidget *widget = w.onTopBox;
    do {
        if (stops.contains(widget))
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != w.onTopBox);
    EXPECT_EQ(chain, stops);
    for (QWidget *label :
         {static_cast<QWidget *>(w.preview), static_cast<QWidget *>(w.caption),
          static_cast<QWidget *>(w.logo), static_cast<QWidget *>(w.paletteBox),
          static_cast<QWidget *>(w.paletteCells[1]), static_cast<QWidget *>(w.minimiseButton)})
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    // A click on the page switch or a picture leaves the focus where it is.
    EXPECT_EQ(w.pageSwitch->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(w.paletteCells[0]->focusPolicy(), Qt::TabFocus);
}

TEST_F(Window, MenuTreeHasItsFourItemsUnderAHiddenRoot) {
    EXPECT_EQ(w.tray.menu.title(), QStringLiteral("Opciones"));
    EXPECT_FALSE(w.tray.menu.isVisible());
    QStringList captions;
    for (const QAction *item : w.tray.menu.actions()) {
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        EXPECT_TRUE(item->isVisible()) << item->text().toStdString();
    }
    EXPECT_EQ(captions, QStringList({"Mostrar", "Minimizar", "-", "E&xit"}));
    const QList<QAction *> named = {w.tray.showAction, w.tray.minimiseAction, w.tray.separator,
                                    w.tray.exitAction};
    EXPECT_EQ(w.tray.menu.actions(), named);
    EXPECT_TRUE(w.tray.separator->isSeparator());
}

TEST_F(Window, ControlsStartWithTheirContent) {
    EXPECT_EQ(w.preview->text(), QStringLiteral("*<:-)"));
    EXPECT_EQ(w.preview->font().pointSizeF(), 18);
    EXPECT_TRUE(w.preview->font().bold());
    EXPECT_EQ(w.preview->alignment(), Qt::AlignCenter);
    EXPECT_EQ(w.pageSwitch->text(), QStringLiteral("Acronimos"));
    EXPECT_EQ(w.pageSwitch->font().pointSizeF(), 9.75);
    EXPECT_FALSE(w.pageSwitch->font().bold());
    EXPECT_EQ(w.onTopBox->text(), QStringLiteral("On Top"));
    EXPECT_EQ(w.onTopBox->checkState(), Qt::Checked);
    for (QLabel *caption : {w.caption, w.captionShadow}) {
        EXPECT_EQ(caption->text(), QStringLiteral("ZIB v1.0"));
        EXPECT_EQ(caption->font().pointSizeF(), 12);
    }
    EXPECT_EQ(w.caption->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(w.captionShadow->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    for (widgets::ListView *list : {w.emoticonList, w.acronymList, w.meaningList})
        EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(w.acronymList->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(w.meaningList->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(w.logo->size(), QSize(18, 18)) << "the logo is loaded at its own size";
    EXPECT_EQ(w.titleGlyphs->size(), QSize(52, 14)) << "the glyph strip is loaded at its own size";
}

TEST_F(Shown, OpensWithTheFirstEmoticonShownAndCopied) {
    EXPECT_EQ(w.emoticonList->pickedRow(), 0);
    EXPECT_EQ(w.emoticonList->entry(0), QStringLiteral("Angel 1"));
    EXPECT_EQ(w.preview->text(), QStringLiteral("(A)"));
    EXPECT_EQ(w.preview->font().pointSizeF(), 18);
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));
    EXPECT_EQ(w.emoticonList->model()->rowCount(), 88);
}

TEST_F(Shown, OffPageListsAreHiddenBelowTheClientArea) {
    for (widgets::ListView *list : {w.acronymList, w.meaningList}) {
        EXPECT_FALSE(list->isVisible()) << "a screen reader would count it among what shows";
        EXPECT_GE(list->y(), w.background->height());
    }
}

TEST_F(Shown, KeyboardAndMouseSelectionShowsAndCopiesTheCode) {
    w.emoticonList->setFocus();
    const struct {
        int position;
        const char *code;
    } steps[] = {{1, "0:-)"}, {12, "(&&)"}, {36, "(_8-(|)"}, {68, "*<:-)"}, {87, "(D)"}};
    int at = 0;
    for (const auto &step : steps) {
        while (at < step.position) {
            QTest::keyClick(w.emoticonList, Qt::Key_Down);
            ++at;
        }
        EXPECT_EQ(w.emoticonList->pickedRow(), step.position);
        EXPECT_EQ(w.preview->text(), QString::fromUtf8(step.code));
        EXPECT_EQ(w.preview->font().pointSizeF(), 18);
        EXPECT_EQ(clipboardText(), QString::fromUtf8(step.code));
    }
    QTest::keyClick(w.emoticonList, Qt::Key_Home);
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));

    clickRow(w.emoticonList, 6);
    EXPECT_EQ(w.preview->text(), QStringLiteral(":-*"));
    EXPECT_EQ(clipboardText(), QStringLiteral(":-*"));
}

TEST_F(Shown, PreviewFitsTheLongestMeaningAndShowsAmpersandsAsThemselves) {
    const QString longest = QStringLiteral("Riendome tanto que me duele el ombligo");
    setPointSize(w.preview, 10);
    w.preview->setText(longest);
    const QRect inside = w.preview->contentsRect();
    const QRect needed =
        w.preview->fontMetrics().boundingRect(inside, Qt::AlignCenter | Qt::TextWordWrap, longest);
    EXPECT_TRUE(inside.contains(needed)) << needed.width() << "x" << needed.height();

    // As plain text "(&&)" keeps both ampersands: rendered, it differs from "(&)".
    auto render = [&](const char *text) {
        w.preview->setText(QString::fromLatin1(text));
        return w.preview->grab().toImage();
    };
    setPointSize(w.preview, 18);
    EXPECT_NE(render("(&&)"), render("(&)"));
}

TEST_F(Shown, AListNeverLosesItsSelectionOrCopiesANameByItself) {
    clickRow(w.emoticonList, 12);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // Qt would unpick the entry on a Ctrl+click or Ctrl+Space, and copy its name on Ctrl+C.
    QTest::mouseClick(w.emoticonList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rowCentre(w.emoticonList, 12));
    EXPECT_EQ(clipboardText(), QStringLiteral("(&&)")) << "a click copies, whatever it holds";
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(w.emoticonList, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w.emoticonList, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(w.emoticonList->pickedRow(), 12);
    EXPECT_TRUE(w.emoticonList->selectionModel()->isRowSelected(12));
    EXPECT_EQ(w.preview->text(), QStringLiteral("(&&)"));
    EXPECT_EQ(clipboardText(), QStringLiteral("kept"));
}

TEST_F(Window, TheIconIsTheSameIconEveryTime) {
    EXPECT_FALSE(w.icon().isNull());
    EXPECT_EQ(w.icon().cacheKey(), w.icon().cacheKey());
    EXPECT_EQ(w.windowIcon().cacheKey(), w.icon().cacheKey());
}

// Another program copied since: the entry shown is copied again by a click on it, by Space
// and by Return, though its selection does not change.
TEST_F(Shown, AClickSpaceOrReturnOnThePickedEntryCopiesItAgain) {
    QTest::mouseClick(w.pageSwitch, Qt::LeftButton);
    const int besos = rowsOf(w.meaningList, QStringLiteral("Besos y abrazos")).value(1, -1);
    ASSERT_GE(besos, 0);
    const struct {
        const char *name;
        widgets::ListView *list;
        int row;
        const char *text;
    } cases[] = {
        {"the first name, picked at start", w.emoticonList, 0, "(A)"},
        {"an acronym", w.acronymList, 59, "Nos vemos"},
        {"a meaning two rows share", w.meaningList, besos, "H&K"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.list->pickedRow() != c.row)
            clickRow(c.list, c.row);
        ASSERT_EQ(clipboardText(), QString::fromUtf8(c.text));
        const std::function<void()> ways[] = {
            [&] { clickRow(c.list, c.row); },
            [&] { QTest::keyClick(c.list, Qt::Key_Space); },
            [&] { QTest::keyClick(c.list, Qt::Key_Return); },
            [&] { QTest::keyClick(c.list, Qt::Key_Enter, Qt::KeypadModifier); },
        };
        for (const auto &copyAgain : ways) {
            QGuiApplication::clipboard()->setText(QStringLiteral("otro programa"));
            copyAgain();
            EXPECT_EQ(clipboardText(), QString::fromUtf8(c.text));
            EXPECT_EQ(w.preview->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(c.list->pickedRow(), c.row);
        }
    }
}
