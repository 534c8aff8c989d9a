#include "window_fixture.h"

#include <QAction>

using namespace zib;

TEST_F(Window, FrameAndClientAreaHaveTheirSizes) {
    EXPECT_EQ(w.size(), QSize(359, 245));
    EXPECT_EQ(ui.background->geometry(), QRect(3, 3, 353, 239));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(w.minimumSize() != w.maximumSize()) << "the frame is fixed";
}

TEST_F(Window, EveryControlSitsInItsContainerAtItsPlace) {
    QWidget *strip = ui.titleStrip;
    QWidget *area = ui.background;
    const struct {
        const char *name;
        QWidget *control;
        QWidget *container;
        QRect place;
    } table[] = {
        {"title strip", ui.titleStrip, area, QRect(0, 0, 359, 24)},
        {"minimise", ui.minimiseButton, strip, QRect(295, 0, 16, 21)},
        {"close", ui.closeButton, strip, QRect(330, 0, 21, 21)},
        {"caption", ui.caption, strip, QRect(60, -1, 96, 21)},
        {"logo", ui.logo, strip, QRect(10, 2, 18, 18)},
        {"glyphs", ui.titleGlyphs, strip, QRect(295, 4, 52, 14)},
        {"caption shadow", ui.captionShadow, strip, QRect(61, -1, 96, 21)},
        {"emoticons", ui.emoticonList, area, QRect(5, 30, 166, 82)},
        {"preview", ui.preview, area, QRect(180, 45, 166, 36)},
        {"page switch", ui.pageSwitch, area, QRect(180, 95, 81, 19)},
        {"on top", ui.onTopBox, area, QRect(280, 95, 71, 18)},
        {"palette", ui.paletteBox, area, QRect(5, 120, 341, 111)},
        // The acronym page's lists, where they show once it is the page in sight.
        {"acronyms", ui.acronymList, area, QRect(5, 120, 166, 108)},
        {"meanings", ui.meaningList, area, QRect(180, 120, 166, 108)},
    };
    for (const auto &row : table) {
        EXPECT_TRUE(row.container->isAncestorOf(row.control)) << row.name;
        EXPECT_EQ(QRect(row.control->mapTo(row.container, QPoint()), row.control->size()),
                  row.place)
            << row.name;
    }
    EXPECT_EQ(ui.paletteBox->content()->geometry(), QRect(2, 2, 337, 107)) << "sunken border";
}

TEST_F(Window, StripChildrenStackFrontToBack) {
    QList<QWidget *> backToFront;
    for (QObject *child : ui.titleStrip->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            backToFront << widget;
    const QList<QWidget *> expected = {ui.captionShadow, ui.titleGlyphs, ui.logo,
                                       ui.caption,       ui.closeButton, ui.minimiseButton};
    EXPECT_EQ(backToFront, expected);
    // The hit areas lie over the glyph strip; the greyed glyph has none.
    QWidget *strip = ui.titleStrip;
    EXPECT_EQ(strip->childAt(295 + 8, 10), ui.minimiseButton);
    EXPECT_EQ(strip->childAt(295 + 44, 10), ui.closeButton);
    EXPECT_EQ(strip->childAt(295 + 25, 10), ui.titleGlyphs);
    EXPECT_EQ(strip->childAt(70, 10), ui.caption);
}

TEST_F(Window, TabOrderRunsFromTheBoxThroughTheListsAndThePalette) {
    QList<QWidget *> chain;
    const QList<QWidget *> stops = {ui.onTopBox,        ui.emoticonList, ui.pageSwitch,
                                    ui.paletteCells[0], ui.acronymList,  ui.meaningList};
    QWidget *widget = ui.onTopBox;
    do {
        if (stops.contains(widget))
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != ui.onTopBox);
    EXPECT_EQ(chain, stops);
    for (QWidget *label :
         {static_cast<QWidget *>(ui.preview), static_cast<QWidget *>(ui.caption),
          static_cast<QWidget *>(ui.logo), static_cast<QWidget *>(ui.paletteBox),
          static_cast<QWidget *>(ui.paletteCells[1]), static_cast<QWidget *>(ui.minimiseButton)})
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    // A click on the page switch or a picture leaves the focus where it is.
    EXPECT_EQ(ui.pageSwitch->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(ui.paletteCells[0]->focusPolicy(), Qt::TabFocus);
}

TEST_F(Window, MenuTreeHasItsFourItemsUnderAHiddenRoot) {
    EXPECT_EQ(ui.trayMenu->title(), QStringLiteral("Opciones"));
    EXPECT_FALSE(ui.trayMenu->isVisible());
    QStringList captions;
    for (const QAction *item : ui.trayMenu->actions()) {
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        EXPECT_TRUE(item->isVisible()) << item->text().toStdString();
    }
    EXPECT_EQ(captions, QStringList({"Mostrar", "Minimizar", "-", "E&xit"}));
    QAction *const separator = ui.trayMenu->actions().value(2);
    ASSERT_NE(separator, nullptr);
    const QList<QAction *> named = {ui.showAction, ui.minimiseAction, separator, ui.exitAction};
    EXPECT_EQ(ui.trayMenu->actions(), named);
    EXPECT_TRUE(separator->isSeparator());
}

TEST_F(Window, ControlsStartWithTheirContent) {
    EXPECT_EQ(ui.preview->text(), QStringLiteral("*<:-)"));
    EXPECT_EQ(ui.preview->font().pointSizeF(), 18);
    EXPECT_TRUE(ui.preview->font().bold());
    EXPECT_EQ(ui.preview->alignment(), Qt::AlignCenter);
    EXPECT_EQ(ui.pageSwitch->text(), QStringLiteral("Acronimos"));
    EXPECT_EQ(ui.pageSwitch->font().pointSizeF(), 9.75);
    EXPECT_FALSE(ui.pageSwitch->font().bold());
    EXPECT_EQ(ui.onTopBox->text(), QStringLiteral("On Top"));
    EXPECT_EQ(ui.onTopBox->checkState(), Qt::Checked);
    for (QLabel *caption : {ui.caption, ui.captionShadow}) {
        EXPECT_EQ(caption->text(), QStringLiteral("ZIB v1.0"));
        EXPECT_EQ(caption->font().pointSizeF(), 12);
    }
    EXPECT_EQ(ui.caption->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(ui.captionShadow->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    for (widgets::ListView *list : {ui.emoticonList, ui.acronymList, ui.meaningList})
        EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(ui.acronymList->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(ui.meaningList->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(ui.logo->size(), QSize(18, 18)) << "the logo is loaded at its own size";
    EXPECT_EQ(ui.titleGlyphs->size(), QSize(52, 14)) << "the glyph strip is loaded at its own size";
}

TEST_F(Shown, OpensWithTheFirstEmoticonShownAndCopied) {
    EXPECT_EQ(ui.emoticonList->pickedRow(), 0);
    EXPECT_EQ(ui.emoticonList->entry(0), QStringLiteral("Angel 1"));
    EXPECT_EQ(ui.preview->text(), QStringLiteral("(A)"));
    EXPECT_EQ(ui.preview->font().pointSizeF(), 18);
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));
    EXPECT_EQ(ui.emoticonList->model()->rowCount(), 88);
}

TEST_F(Shown, OffPageListsAreHidden) {
    ASSERT_EQ(w.page(), MainWindow::Page::Palette);
    for (widgets::ListView *list : {ui.acronymList, ui.meaningList})
        EXPECT_FALSE(list->isVisible()) << "a screen reader would count it among what shows";
}

TEST_F(Shown, KeyboardAndMouseSelectionShowsAndCopiesTheCode) {
    ui.emoticonList->setFocus();
    const struct {
        int position;
        const char *code;
    } steps[] = {{1, "0:-)"}, {12, "(&&)"}, {36, "(_8-(|)"}, {68, "*<:-)"}, {87, "(D)"}};
    int at = 0;
    for (const auto &step : steps) {
        while (at < step.position) {
            QTest::keyClick(ui.emoticonList, Qt::Key_Down);
            ++at;
        }
        EXPECT_EQ(ui.emoticonList->pickedRow(), step.position);
        EXPECT_EQ(ui.preview->text(), QString::fromUtf8(step.code));
        EXPECT_EQ(ui.preview->font().pointSizeF(), 18);
        EXPECT_EQ(clipboardText(), QString::fromUtf8(step.code));
    }
    QTest::keyClick(ui.emoticonList, Qt::Key_Home);
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));

    clickRow(ui.emoticonList, 6);
    EXPECT_EQ(ui.preview->text(), QStringLiteral(":-*"));
    EXPECT_EQ(clipboardText(), QStringLiteral(":-*"));
}

TEST_F(Shown, PreviewFitsTheLongestMeaningAndShowsAmpersandsAsThemselves) {
    const QString longest = QStringLiteral("Riendome tanto que me duele el ombligo");
    setPointSize(ui.preview, 10);
    ui.preview->setText(longest);
    const QRect inside = ui.preview->contentsRect();
    const QRect needed =
        ui.preview->fontMetrics().boundingRect(inside, Qt::AlignCenter | Qt::TextWordWrap, longest);
    EXPECT_TRUE(inside.contains(needed)) << needed.width() << "x" << needed.height();

    // As plain text "(&&)" keeps both ampersands: rendered, it differs from "(&)".
    auto render = [&](const char *text) {
        ui.preview->setText(QString::fromLatin1(text));
        return ui.preview->grab().toImage();
    };
    setPointSize(ui.preview, 18);
    EXPECT_NE(render("(&&)"), render("(&)"));
}

TEST_F(Shown, AListNeverLosesItsSelectionOrCopiesANameByItself) {
    clickRow(ui.emoticonList, 12);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // Qt would unpick the entry on a Ctrl+click or Ctrl+Space, and copy its name on Ctrl+C.
    QTest::mouseClick(ui.emoticonList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rowCentre(ui.emoticonList, 12));
    EXPECT_EQ(clipboardText(), QStringLiteral("(&&)")) << "a click copies, whatever it holds";
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(ui.emoticonList, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(ui.emoticonList, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(ui.emoticonList->pickedRow(), 12);
    EXPECT_TRUE(ui.emoticonList->selectionModel()->isRowSelected(12));
    EXPECT_EQ(ui.preview->text(), QStringLiteral("(&&)"));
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
    QTest::mouseClick(ui.pageSwitch, Qt::LeftButton);
    const int besos = rowsOf(ui.meaningList, QStringLiteral("Besos y abrazos")).value(1, -1);
    ASSERT_GE(besos, 0);
    const struct {
        const char *name;
        widgets::ListView *list;
        int row;
        const char *text;
    } cases[] = {
        {"the first name, picked at start", ui.emoticonList, 0, "(A)"},
        {"an acronym", ui.acronymList, 59, "Nos vemos"},
        {"a meaning two rows share", ui.meaningList, besos, "H&K"},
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
            EXPECT_EQ(ui.preview->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(c.list->pickedRow(), c.row);
        }
    }
}
