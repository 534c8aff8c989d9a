// "Copiar la imagen": a picture of the palette copied as an image alone, from its menu or
// Ctrl+Shift+C on the focused cell, enlarged by whole pixels.

#include "copied_picture.h"
#include "window_fixture.h"

#include "catalogs/emoji.h"
#include "catalogs/palette.h"
#include "catalogs/tables.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>

using namespace zib;

namespace {

struct CopyImage : Shown {
    QAction *copyImage() const { return findPart<QAction>(w, "copyImageAction"); }

    // Opens the entry menu of cell n as a right press would.
    void openCellMenu(int n) {
        QWidget *cell = ui.paletteCells[size_t(n)];
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell->rect().center(),
                                cell->mapToGlobal(cell->rect().center()));
        QApplication::sendEvent(cell, &event);
        ASSERT_TRUE(ui.entryMenu->isVisible()) << "cell " << n;
    }

    // What the clipboard offers now, each type with its bytes.
    static QStringList offeredTypes() {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return data ? data->formats() : QStringList();
    }
    static QImage copiedImage() {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return data ? QImage::fromData(data->data(QStringLiteral("image/png")), "PNG") : QImage();
    }
};

// The copy is cell n's picture with each pixel a block of six.
::testing::AssertionResult isPictureSixTimes(const QImage &copied, int n) {
    int factor = 0;
    auto enlarged = pictures::isWholePixelEnlargement(
        copied, QImage(QStringLiteral(":/palette/%1").arg(n, 2, 10, QChar('0'))), &factor);
    if (!enlarged)
        return enlarged << " (cell " << n << ")";
    if (factor != 6)
        return ::testing::AssertionFailure() << "cell " << n << " enlarged " << factor << " times";
    return ::testing::AssertionSuccess();
}

// The picture as a screen reader knows it: its code, its emoji where it has one, what it shows.
QString toldOf(int n) {
    const std::string_view emoji = emoji::pictureEmoji(n).emoji;
    return QStringLiteral("Imagen de ") + QString::fromUtf8(kPictures[n].copied) +
           QLatin1Char(' ') +
           (emoji.empty()
                ? QString()
                : QString::fromUtf8(emoji.data(), qsizetype(emoji.size())) + QLatin1Char(' ')) +
           QString::fromUtf8(kPictures[n].name);
}

} // namespace

TEST_F(CopyImage, TheItemIsOnEveryPictureAndOnNoOtherEntry) {
    ASSERT_TRUE(copyImage());
    for (int n = 0; n < kPaletteCount; ++n) {
        ASSERT_NO_FATAL_FAILURE(openCellMenu(n));
        EXPECT_TRUE(copyImage()->isVisible()) << "cell " << n;
        ui.entryMenu->hide();
    }
    for (widgets::ListView *list : {ui.emoticonList, ui.acronymList, ui.meaningList}) {
        if (!list->isVisible())
            w.switchPage();
        list->setFocus();
        list->pick(0);
        QTest::keyClick(list, Qt::Key_Menu);
        ASSERT_TRUE(ui.entryMenu->isVisible()) << list->objectName().toStdString();
        EXPECT_FALSE(copyImage()->isVisible()) << list->objectName().toStdString();
        ui.entryMenu->hide();
    }
    // A picture among the search's results has it; an emoticon there does not.
    for (const auto &[query, offered] : {std::pair{"dos figuras", true}, {"angel 2", false}}) {
        QTest::keyClick(w.focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(ui.searchField, QString::fromLatin1(query));
        QTest::keyClick(ui.searchField, Qt::Key_Menu);
        ASSERT_TRUE(ui.entryMenu->isVisible()) << query;
        EXPECT_EQ(copyImage()->isVisible(), offered) << query;
        ui.entryMenu->hide();
        QTest::keyClick(ui.searchField, Qt::Key_Escape);
    }
}

TEST_F(CopyImage, TheMenuItemCopiesThePictureAloneAsPngEnlargedSixTimes) {
    // 19 pixels and 17 wide, opaque and with a transparent colour, still and animated.
    for (const int n : {0, 21, 44, 5}) {
        ASSERT_NO_FATAL_FAILURE(openCellMenu(n));
        copyImage()->trigger();
        EXPECT_EQ(offeredTypes(), QStringList{QStringLiteral("image/png")}) << "cell " << n;
        EXPECT_TRUE(clipboardText().isEmpty()) << "a text beside the picture";
        EXPECT_TRUE(isPictureSixTimes(copiedImage(), n));
        EXPECT_EQ(ui.preview->text(), toldOf(n));
        EXPECT_EQ(ui.preview->font().pointSizeF(), 10);
        EXPECT_EQ(test.announcer.said.value(test.announcer.said.size() - 1),
                  QStringLiteral("Copiado: ") + toldOf(n));
    }
    // A click copies the code again, as text alone.
    QTest::mouseClick(ui.paletteCells[0], Qt::LeftButton, {}, QPoint(9, 9));
    EXPECT_EQ(clipboardText(), QString::fromUtf8(kPictures[0].copied));
    EXPECT_FALSE(offeredTypes().contains(QStringLiteral("image/png")));
}

TEST_F(CopyImage, CtrlShiftCOnTheFocusedCellCopiesItsPictureAndIsRemembered) {
    ui.emoticonList->setFocus();
    QTest::keyClick(ui.emoticonList, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)")) << "the list copies no picture";

    QTest::keyClick(ui.emoticonList, Qt::Key_Tab);
    QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    QTest::keyClick(w.focusWidget(), Qt::Key_Right);
    ASSERT_EQ(w.focusWidget(), ui.paletteCells[1]);
    QTest::keyClick(w.focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(offeredTypes(), QStringList{QStringLiteral("image/png")});
    EXPECT_TRUE(isPictureSixTimes(copiedImage(), 1));
    EXPECT_EQ(ui.preview->text(), toldOf(1));

    // Among the recent entries the picture stands first, as a click on it would leave it.
    QTest::keyClick(w.focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(ui.search->isOpen());
    EXPECT_EQ(ui.searchResults->model()->index(0, 0).data().toString(),
              QString::fromUtf8(kPictures[1].name) + QString::fromUtf8(" \u2192 ") +
                  QString::fromUtf8(kPictures[1].copied) + QLatin1Char(' ') +
                  QString::fromUtf8(emoji::pictureEmoji(1).emoji.data(),
                                    qsizetype(emoji::pictureEmoji(1).emoji.size())));
}
