// The emoji page and "Copiar como": made on first use, its groups, its cells read by their
// Spanish names, keys and clicks that copy, the favourites and recent entries it feeds, the
// skin tone, and what every kind of click copies in each choice, kept across windows.

#include "window_fixture.h"

#include "app/emojipage.h"
#include "app/entrymodel.h"
#include "catalogs/emoji.h"
#include "catalogs/search.h"
#include "kept_entries.h"
#include "userstate/userdata.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

using zib::tests::Kept;
using zib::tests::keptOf;

class EmojiWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The window keeps its choices in the settings of this home alone.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        start();
    }
    void TearDown() override {
        ui.reset();
        w.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }
    // A window over the files of the test's home; the one before is closed first.
    void start() {
        ui.reset();
        w.reset();
        data = std::make_unique<zib::UserData>(zib::UserPaths{home.filePath("config").toStdString(),
                                                              home.filePath("state").toStdString()},
                                               zib::search::builtinTables());
        EXPECT_EQ(data->load(), zib::Problems{});
        w = std::make_unique<zib::MainWindow>(test.desktop, data.get());
        ui.emplace(*w);
        w->start();
        ASSERT_TRUE(test.clock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.get(), Qt::Key(key), modifiers);
    }
    zib::EmojiPage *page() const { return w->findChild<zib::EmojiPage *>("emojiPage"); }
    QListView *grid() const { return page()->grid(); }
    QTabBar *groups() const { return page()->findChild<QTabBar *>("emojiGroups"); }
    QString cellText(int row) const { return grid()->model()->index(row, 0).data().toString(); }
    QString cellName(int row) const {
        QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(grid())->child(row);
        return cell ? cell->text(QAccessible::Name) : QString();
    }
    // The row of the cell that shows text in the group on view, or -1.
    int rowOf(const QString &text) const {
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (cellText(row) == text)
                return row;
        return -1;
    }
    void clickCell(int row) {
        const QModelIndex cell = grid()->model()->index(row, 0);
        grid()->scrollTo(cell);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(cell).center());
    }
    QAction *item(const char *name) const { return w->findChild<QAction *>(QLatin1String(name)); }
    QByteArray settingsFile() const {
        QFile file(home.filePath(QStringLiteral("config/zib/settings")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    const QStringList &said() const { return test.announcer.said; }

    QTemporaryDir home;
    TestDesktop test;
    std::unique_ptr<zib::UserData> data;
    std::unique_ptr<zib::MainWindow> w;
    std::optional<Parts> ui;
};

TEST_F(EmojiWindow, ThePageIsMadeTheFirstTimeItShowsAndThePageSwitchLeavesIt) {
    EXPECT_FALSE(page()) << "nothing of the emoji page before it is asked for";
    EXPECT_TRUE(w->findChildren<QListView *>(QStringLiteral("emojiGrid")).isEmpty());
    press(Qt::Key_J, Qt::AltModifier);
    ASSERT_TRUE(page());
    EXPECT_EQ(w->page(), zib::MainWindow::Page::Emoji);
    EXPECT_TRUE(page()->isVisible());
    EXPECT_FALSE(ui->paletteBox->isVisible());
    EXPECT_EQ(w->focusWidget(), grid()) << "the keys go to the grid";
    EXPECT_EQ(said().last(), QStringLiteral("Página de emoji"));
    EXPECT_EQ(ui->pageSwitch->text(), QStringLiteral("Emoticons"));
    EXPECT_EQ(ui->preview->text(), QStringLiteral("(A)")) << "a page shown copies nothing";

    // The page switch brings the palette back, then toggles it with the acronyms as ever.
    QTest::mouseClick(ui->pageSwitch, Qt::LeftButton);
    EXPECT_EQ(w->page(), zib::MainWindow::Page::Palette);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w->page(), zib::MainWindow::Page::Acronyms);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w->page(), zib::MainWindow::Page::Palette);
    // The window's menu item reaches the same page, made once.
    zib::EmojiPage *made = page();
    item("emojiPageAction")->trigger();
    EXPECT_EQ(w->page(), zib::MainWindow::Page::Emoji);
    EXPECT_EQ(page(), made);
    EXPECT_EQ(w->findChildren<zib::EmojiPage *>().size(), 1);
}

TEST_F(EmojiWindow, TabVisitsTheGroupsAndTheGridOnlyWhileThePageShows) {
    press(Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(tabStops(*w),
              (QList<QWidget *>{ui->onTopBox, ui->emoticonList, ui->pageSwitch, groups(), grid()}));
    w->showEmoticonPage();
    EXPECT_FALSE(tabStops(*w).contains(grid()));
    EXPECT_TRUE(tabStops(*w).contains(ui->paletteCells[0]));
}

TEST_F(EmojiWindow, CellsInCldrGroupsAreReadByNameAndCopiedByClickOrKey) {
    w->showEmojiPage();
    ASSERT_EQ(groups()->count(), zib::emoji::kGroupCount);
    EXPECT_EQ(groups()->tabText(0), QStringLiteral("Caras y emociones"));
    EXPECT_EQ(groups()->tabText(8), QStringLiteral("Banderas"));
    EXPECT_EQ(cellText(0), QStringLiteral("😀"));
    EXPECT_EQ(cellName(0), QStringLiteral("cara sonriendo"));
    EXPECT_EQ(grid()->accessibleName(), QStringLiteral("Caras y emociones"));
    // Every cell of a group but the tone forms, which the emoji without tone stand for.
    int smileys = 0;
    for (int index = 0; index < zib::emoji::count(); ++index) {
        const zib::emoji::Emoji each = zib::emoji::at(index);
        smileys += each.group == zib::emoji::Group::SmileysAndEmotion && each.base == index;
    }
    EXPECT_EQ(grid()->model()->rowCount(), smileys);

    // The arrows move through the grid and copy nothing; Return and Space copy the cell.
    const QString before = clipboardText();
    press(Qt::Key_Right);
    EXPECT_EQ(grid()->currentIndex().row(), 1);
    const QRect second = grid()->visualRect(grid()->currentIndex());
    press(Qt::Key_Down);
    const QRect below = grid()->visualRect(grid()->currentIndex());
    EXPECT_GT(grid()->currentIndex().row(), 2);
    EXPECT_EQ(below.left(), second.left());
    EXPECT_GT(below.top(), second.top());
    EXPECT_EQ(clipboardText(), before);
    const int current = grid()->currentIndex().row();
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), cellText(current));
    EXPECT_EQ(ui->preview->text(), cellText(current));
    EXPECT_EQ(said().last(), QStringLiteral("Copiado: ") + cellText(current));
    press(Qt::Key_Left);
    press(Qt::Key_Space);
    EXPECT_EQ(clipboardText(), cellText(current - 1));

    // Another group, by its tab; a click copies, and the copy is a recent entry.
    groups()->setCurrentIndex(int(zib::emoji::Group::AnimalsAndNature));
    const int dog = rowOf(QStringLiteral("🐶"));
    ASSERT_GE(dog, 0);
    EXPECT_EQ(cellName(dog), QStringLiteral("cara de perro"));
    clickCell(dog);
    EXPECT_EQ(clipboardText(), QStringLiteral("🐶"));
    EXPECT_EQ(keptOf(data->recent()).front(), (Kept{"cara de perro", "🐶"}));
}

TEST_F(EmojiWindow, TheMenuKeyPinsACellAndTheFilesKeepItAsAnEmoji) {
    w->showEmojiPage();
    press(Qt::Key_Right);
    press(Qt::Key_Menu);
    ASSERT_TRUE(ui->entryMenu->isVisible());
    EXPECT_EQ(ui->entryMenu->actions().value(0)->text(), QStringLiteral("Añadir a favoritos"));
    QTest::keyClick(ui->entryMenu, Qt::Key_Return);
    EXPECT_EQ(keptOf(data->favorites()),
              (std::vector<Kept>{{"cara sonriendo con ojos grandes", "😃"}}));
    EXPECT_EQ(said().last(),
              QStringLiteral("Añadido a favoritos: cara sonriendo con ojos grandes"));
    // The right button opens the same menu for the cell under it, and unpins.
    const QPoint second = grid()->visualRect(grid()->model()->index(1, 0)).center();
    QContextMenuEvent rightPress(QContextMenuEvent::Mouse, second,
                                 grid()->viewport()->mapToGlobal(second));
    QApplication::sendEvent(grid()->viewport(), &rightPress);
    ASSERT_TRUE(ui->entryMenu->isVisible());
    EXPECT_EQ(ui->entryMenu->actions().value(0)->text(), QStringLiteral("Quitar de favoritos"));
    QTest::keyClick(ui->entryMenu, Qt::Key_Return);
    EXPECT_TRUE(data->favorites().empty());
    press(Qt::Key_Menu);
    QTest::keyClick(ui->entryMenu, Qt::Key_Return);

    // A new window reads the pin back as the emoji it was, and copies it from the search.
    start();
    w->openSearch();
    const QModelIndex pinned = ui->searchResults->model()->index(0, 0);
    EXPECT_EQ(pinned.data(zib::EntryModel::KindRole).toInt(), int(zib::Entry::Kind::Emoji));
    EXPECT_TRUE(pinned.data(zib::EntryModel::FavoriteRole).toBool());
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("😃"));
}

TEST_F(EmojiWindow, TheSkinToneIsKeptAndGivenToTheEmojiThatTakeOne) {
    w->showEmojiPage();
    groups()->setCurrentIndex(int(zib::emoji::Group::PeopleAndBody));
    const int wave = rowOf(QStringLiteral("👋"));
    ASSERT_GE(wave, 0);
    grid()->setCurrentIndex(grid()->model()->index(wave, 0));
    ASSERT_TRUE(item("skinToneNone")->isChecked());
    item("skinToneMedium")->trigger();
    EXPECT_TRUE(item("skinToneMedium")->isChecked());
    EXPECT_FALSE(item("skinToneNone")->isChecked());
    EXPECT_EQ(cellText(wave), QStringLiteral("👋🏽"));
    EXPECT_EQ(cellName(wave), QStringLiteral("mano saludando: tono de piel medio"));
    EXPECT_EQ(grid()->currentIndex().row(), wave) << "the current cell stays";
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("👋🏽"));
    EXPECT_TRUE(settingsFile().contains("skin-tone=medium\n")) << settingsFile().constData();
    // An emoji that takes no tone stays as it is.
    EXPECT_GE(rowOf(QStringLiteral("🧠")), 0);

    start();
    EXPECT_TRUE(item("skinToneMedium")->isChecked());
    w->showEmojiPage();
    groups()->setCurrentIndex(int(zib::emoji::Group::PeopleAndBody));
    EXPECT_GE(rowOf(QStringLiteral("👋🏽")), 0);
    EXPECT_LT(rowOf(QStringLiteral("👋")), 0);
}

// The kept tone reaches every emoji that takes one outside the page too: a found one, a
// code's, and a recalled one kept without a tone; a form with a tone of its own stays.
TEST_F(EmojiWindow, TheKeptToneReachesTheFoundTheCodesAndTheRecalledEmoji) {
    const auto searchAndCopy = [this](const QString &query) {
        w->openSearch();
        ui->searchField->clear();
        QTest::keyClicks(ui->searchField, query);
        const QString firstRow = ui->searchResults->model()->index(0, 0).data().toString();
        press(Qt::Key_Return);
        press(Qt::Key_Escape);
        return firstRow;
    };
    searchAndCopy(QStringLiteral("mano saludando"));
    EXPECT_EQ(clipboardText(), QStringLiteral("👋"));

    item("skinToneMedium")->trigger();
    EXPECT_TRUE(
        searchAndCopy(QStringLiteral("mano saludando")).contains(QStringLiteral("👋🏽")))
        << "the row shows the form it copies";
    EXPECT_EQ(clipboardText(), QStringLiteral("👋🏽"));
    EXPECT_EQ(keptOf(data->recent()).front(),
              (Kept{"mano saludando: tono de piel medio", "👋🏽"}));
    searchAndCopy(QStringLiteral("mano saludando: tono de piel claro"));
    EXPECT_EQ(clipboardText(), QStringLiteral("👋🏻"));

    // The recent entries, newest first: 👋🏻, 👋🏽, then 👋 kept without a tone.
    w->openSearch();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("👋🏽"));

    // Another tone lists the open search again by it.
    QTest::keyClicks(ui->searchField, QStringLiteral("mano saludando"));
    item("skinToneDark")->trigger();
    EXPECT_TRUE(ui->searchResults->model()->index(0, 0).data().toString().contains(
        QStringLiteral("👋🏿")));
    item("skinToneMedium")->trigger();
    press(Qt::Key_Escape);

    // A code's emoji: the thumbs up of an emoticon name and of a picture.
    item("copyAsEmoji")->trigger();
    Shown::clickRow(ui->emoticonList,
                    rowsOf(ui->emoticonList, QStringLiteral("Pulgar hacia arriba")).value(0));
    EXPECT_EQ(clipboardText(), QStringLiteral("👍🏽"));
    item("copyAsBoth")->trigger();
    QTest::mouseClick(ui->paletteCells[13], Qt::LeftButton);
    EXPECT_EQ(clipboardText(), QStringLiteral("(Y) 👍🏽"));
    QTest::mouseClick(ui->paletteCells[22], Qt::LeftButton);
    EXPECT_EQ(clipboardText(), QStringLiteral("(L) ❤️")) << "an emoji that takes no tone";
}

// Every click in each choice: the list, the palette, the search, the acronyms; the preview
// shows what was copied, and the next window starts with the choice and copies by it.
TEST_F(EmojiWindow, EveryClickCopiesAsTheKeptChoiceSays) {
    EXPECT_TRUE(item("copyAsCode")->isChecked());
    const struct {
        const char *item;
        QString startup, palette, emoticon, searched, acronym;
    } choices[] = {
        {"copyAsEmoji", "😇", "❤️", "😘", "🤫", "Lo antes posible"},
        {"copyAsBoth", "(A) 😇", "(L) ❤️", ":-* 😘", ":-* 🤫", "Lo antes posible"},
        {"copyAsCode", "(A)", "(L)", ":-*", ":-*", "Lo antes posible"},
    };
    for (const auto &c : choices) {
        SCOPED_TRACE(c.item);
        item(c.item)->trigger();
        EXPECT_TRUE(item(c.item)->isChecked());
        QTest::mouseClick(ui->paletteCells[22], Qt::LeftButton);
        EXPECT_EQ(clipboardText(), c.palette);
        EXPECT_EQ(ui->preview->text(), c.palette);
        const int kiss = rowsOf(ui->emoticonList, QStringLiteral("Beso")).value(0);
        Shown::clickRow(ui->emoticonList, kiss);
        EXPECT_EQ(clipboardText(), c.emoticon);
        w->openSearch();
        QTest::keyClicks(ui->searchField, QStringLiteral("contar secretos"));
        press(Qt::Key_Return);
        EXPECT_EQ(clipboardText(), c.searched);
        press(Qt::Key_Escape);
        w->showAcronymPage();
        Shown::clickRow(ui->acronymList, 20); // ASAP: no emoji, whatever the choice
        EXPECT_EQ(clipboardText(), c.acronym);
        w->showEmoticonPage();

        // The choice outlives the window: the next one starts copying by it.
        start();
        EXPECT_TRUE(item(c.item)->isChecked());
        EXPECT_EQ(clipboardText(), c.startup);
    }
    EXPECT_TRUE(settingsFile().contains("copy-as=code\n")) << settingsFile().constData();
}

} // namespace
