// The window's search, recent entries and favourites, driven with keys as a user does:
// Ctrl+F or "/", typing, Up and Down, Return, Escape, the menu key and Ctrl+D.

#include "app/backgroundread.h"
#include "app/entrymenu.h"
#include "app/entrymodel.h"
#include "app/searchpanel.h"
#include "catalogs/search.h"
#include "catalogs/tables.h"
#include "kept_entries.h"
#include "userstate/userdata.h"
#include "window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using zib::tests::Kept;
using zib::tests::keptOf;

// A shown window over user data of its own: in memory, or in the files of a fresh home.
class Searching : public ::testing::Test {
protected:
    void start(std::optional<zib::UserPaths> paths = std::nullopt) {
        data = std::make_unique<zib::UserData>(paths, zib::search::builtinTables());
        EXPECT_EQ(data->load(), zib::Problems{});
        w = std::make_unique<zib::MainWindow>(test.desktop, data.get());
        ui.emplace(*w);
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        w->start();
        ASSERT_TRUE(test.clock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // A key to whatever has the keyboard, as the desktop delivers it.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.get(), Qt::Key(key), modifiers);
    }
    void type(const QString &text) { QTest::keyClicks(w->focusWidget(), text); }
    QStringList rowsShown() const {
        QStringList rows;
        const auto *model = ui->searchResults->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }
    // The paths of a fresh, empty home, removed with the test.
    zib::UserPaths freshHome() {
        EXPECT_TRUE(home.isValid());
        return {home.filePath("config").toStdString(), home.filePath("state").toStdString()};
    }
    QMenu *menu() const { return ui->entryMenu; }
    QString menuItem() const { return menu()->actions().value(0)->text(); }

    QTemporaryDir home;
    TestDesktop test;
    std::unique_ptr<zib::UserData> data;
    std::unique_ptr<zib::MainWindow> w;
    std::optional<Parts> ui;
};

TEST_F(Searching, CtrlFThenTypingAndReturnCopyAsAClickOnTheEntryWould) {
    start();
    const QSize size = w->size();
    const QPoint palette = ui->paletteBox->pos();
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(ui->search->isVisible());
    EXPECT_EQ(w->focusWidget(), ui->searchField);
    type(QStringLiteral("asap"));
    EXPECT_EQ(rowsShown().value(0), QString::fromUtf8("ASAP \u2192 Lo antes posible"));
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("Lo antes posible"));
    EXPECT_EQ(ui->preview->text(), QStringLiteral("Lo antes posible"));
    EXPECT_EQ(ui->preview->font().pointSizeF(), 10);

    // A meaning found copies its acronym, and an emoticon's code shows at the codes' size.
    ui->searchField->clear();
    type(QStringLiteral("nos vemos"));
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("CU"));
    ui->searchField->clear();
    type(QStringLiteral("angel"));
    // Emoji whose keyword is "ángel" come first; then the names that start with it.
    const int angel2 = int(rowsShown().indexOf(QString::fromUtf8("Angel 2 \u2192 0:-) 😇")));
    ASSERT_GT(angel2, 0) << rowsShown().join(QStringLiteral(" | ")).toStdString();
    for (int row = 0; row < angel2; ++row)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("0:-)"));
    EXPECT_EQ(ui->preview->font().pointSizeF(), 18);

    press(Qt::Key_Escape);
    EXPECT_FALSE(ui->search->isVisible());
    EXPECT_EQ(w->focusWidget(), ui->emoticonList) << "the keyboard goes back where it was";
    EXPECT_EQ(ui->paletteBox->pos(), palette);
    EXPECT_EQ(w->size(), size);
    EXPECT_EQ(ui->emoticonList->pickedRow(), 0) << "a copy from the search picks no row";
}

TEST_F(Searching, SlashOpensItTooAndTheListsOwnTypeAheadStays) {
    start();
    press(Qt::Key_B);
    EXPECT_EQ(clipboardText(), QString::fromUtf8(zib::kEmoticons[5].copied)) << "Babeando";
    press(Qt::Key_Slash);
    ASSERT_TRUE(ui->search->isOpen());
    EXPECT_TRUE(ui->searchField->text().isEmpty()) << "the slash opens, it is not typed";
    type(QStringLiteral("a/s"));
    EXPECT_EQ(ui->searchField->text(), QStringLiteral("a/s")) << "in the field it is typed";
}

TEST_F(Searching, EmojiAreFoundByTheirSpanishNamesAfterTheCodesAndCopiedAsTheyShow) {
    start();
    press(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("cara de perro"));
    // The emoticon, the picture, then the emoji: each row names what it copies.
    ASSERT_GE(rowsShown().size(), 3);
    EXPECT_EQ(rowsShown().mid(0, 3), (QStringList{QString::fromUtf8("Cara de perro \u2192 (&&) 🐶"),
                                                  QString::fromUtf8("cara de perro \u2192 (&) 🐶"),
                                                  QString::fromUtf8("cara de perro \u2192 🐶")}));
    const QModelIndex dog = ui->searchResults->model()->index(2, 0);
    EXPECT_EQ(dog.data(Qt::AccessibleTextRole).toString(), QString::fromUtf8("cara de perro, 🐶"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QString::fromUtf8("🐶"));
    EXPECT_EQ(ui->preview->text(), QString::fromUtf8("🐶"));
    EXPECT_EQ(keptOf(data->recent()).front(), (Kept{"cara de perro", "🐶"}));

    // One typo, words in any order.
    ui->searchField->clear();
    type(QStringLiteral("corazn"));
    EXPECT_EQ(rowsShown().value(0), QString::fromUtf8("Corazon \u2192 (L) ❤️"));
    ui->searchField->clear();
    type(QStringLiteral("sonriente cara"));
    EXPECT_TRUE(rowsShown().contains(QString::fromUtf8("cara sonriente \u2192 :-) 🙂")))
        << rowsShown().join(QStringLiteral(" | ")).toStdString();
}

// "Ctrl+F, Down, Return" copies again what was copied before the last copy.
TEST_F(Searching, TheEmptyFieldListsTheFavouritesThenTheRecentEntries) {
    start();
    EXPECT_TRUE(data->recent().empty()) << "the copy startup makes is no user's";
    press(Qt::Key_Down); // Angel 2
    press(Qt::Key_Down); // Automovil
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(rowsShown(), (QStringList{QString::fromUtf8("Automovil \u2192 (au) 🚗"),
                                        QString::fromUtf8("Angel 2 \u2192 0:-) 😇")}));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("0:-)"));

    press(Qt::Key_D, Qt::ControlModifier); // pins the result selected
    EXPECT_EQ(keptOf(data->favorites()), (std::vector<Kept>{{"Angel 2", "0:-)"}}));
    EXPECT_EQ(rowsShown().value(0), QString::fromUtf8("Angel 2 \u2192 0:-) 😇"))
        << "the favourite first, and once";
    EXPECT_EQ(rowsShown().size(), 2);
}

TEST_F(Searching, TheMenuKeyAndCtrlDPinAndUnpinTheEntryInView) {
    start();
    press(Qt::Key_Down); // Angel 2 picked and copied
    press(Qt::Key_Menu);
    ASSERT_TRUE(menu()->isVisible());
    EXPECT_EQ(menuItem(), QString::fromUtf8("Añadir a favoritos"));
    QTest::keyClick(menu(), Qt::Key_Return);
    EXPECT_EQ(keptOf(data->favorites()), (std::vector<Kept>{{"Angel 2", "0:-)"}}));
    press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(menu()->isVisible());
    EXPECT_EQ(menuItem(), QStringLiteral("Quitar de favoritos"));
    QTest::keyClick(menu(), Qt::Key_Return);
    EXPECT_TRUE(data->favorites().empty());

    // Ctrl+D: the entry the preview shows, from any list.
    w->switchPage();
    ui->acronymList->setFocus();
    press(Qt::Key_End); // YW
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(keptOf(data->favorites()), (std::vector<Kept>{{"YW", "Eres bienvenido"}}));
    press(Qt::Key_F, Qt::ControlModifier);
    press(Qt::Key_Menu); // the search's own rows have the menu too
    ASSERT_TRUE(menu()->isVisible());
    EXPECT_EQ(menuItem(), QStringLiteral("Quitar de favoritos"));
    QTest::keyClick(menu(), Qt::Key_Escape);
    EXPECT_EQ(data->favorites().size(), 1u) << "Escape pins nothing and unpins nothing";
}

TEST_F(Searching, APinShowsInTheFavouriteRoleOfTheEntryPinnedAlone) {
    start();
    const auto pinned = [](const QListView *list, int row) {
        return list->model()->index(row, 0).data(zib::EntryModel::FavoriteRole).toBool();
    };
    w->switchPage();
    ui->acronymList->setFocus();
    press(Qt::Key_End); // YW
    const int yw = ui->acronymList->pickedRow();
    const int welcome = rowsOf(ui->meaningList, QStringLiteral("Eres bienvenido")).value(0, -1);
    ASSERT_GE(welcome, 0);
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(pinned(ui->acronymList, yw));
    EXPECT_FALSE(pinned(ui->acronymList, yw - 1));
    EXPECT_FALSE(pinned(ui->meaningList, welcome)) << "the meaning is an entry of its own";
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(pinned(ui->searchResults, 0)) << "the favourite the empty field lists first";

    press(Qt::Key_Escape);
    press(Qt::Key_D, Qt::ControlModifier); // the entry last copied, unpinned
    EXPECT_TRUE(data->favorites().empty());
    EXPECT_FALSE(pinned(ui->acronymList, yw));
}

// Ctrl+D in the empty field lists it again: the result picked stays picked wherever it goes,
// so a second Ctrl+D undoes the first.
TEST_F(Searching, CtrlDTwiceInTheEmptyFieldTogglesThePickedResultAndNoOther) {
    start();
    press(Qt::Key_Down); // Angel 2
    press(Qt::Key_D, Qt::ControlModifier);
    press(Qt::Key_Down); // Automovil
    press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(data->favorites().size(), 2u);
    press(Qt::Key_F, Qt::ControlModifier);
    press(Qt::Key_Down); // the second favourite
    const auto picked = [this] {
        return ui->searchResults->currentIndex().data(zib::EntryModel::KeyRole).toString();
    };
    const QString second = picked();
    ASSERT_FALSE(second.isEmpty());

    press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(data->favorites().size(), 1u);
    EXPECT_NE(QString::fromStdString(data->favorites().front().key), second);
    EXPECT_EQ(picked(), second) << "unpinned, it is listed among the recent entries, picked";
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(data->favorites().size(), 2u) << "pinned again, and the other one left pinned";
    EXPECT_EQ(picked(), second);
}

TEST_F(Searching, ARightPressCopiesAListRowFirstAndOnAPictureOnlyOpensTheMenu) {
    start();
    QWidget *rows = ui->emoticonList->viewport();
    const QPoint third = rowCentre(ui->emoticonList, 2);
    QTest::mousePress(rows, Qt::RightButton, {}, third);
    QContextMenuEvent menuAtThird(QContextMenuEvent::Mouse, third, rows->mapToGlobal(third));
    QCoreApplication::sendEvent(rows, &menuAtThird);
    QTest::mouseRelease(rows, Qt::RightButton, {}, third);
    EXPECT_EQ(clipboardText(), QString::fromUtf8(zib::kEmoticons[2].copied));
    ASSERT_TRUE(menu()->isVisible());
    QTest::keyClick(menu(), Qt::Key_Return);
    EXPECT_EQ(keptOf(data->favorites()), (std::vector<Kept>{{"Automovil", "(au)"}}));

    QWidget *heart = ui->paletteCells[22];
    const QPoint middle = heart->rect().center();
    QTest::mousePress(heart, Qt::RightButton, {}, middle);
    QContextMenuEvent menuOnHeart(QContextMenuEvent::Mouse, middle, heart->mapToGlobal(middle));
    QCoreApplication::sendEvent(heart, &menuOnHeart);
    QTest::mouseRelease(heart, Qt::RightButton, {}, middle);
    EXPECT_EQ(clipboardText(), QString::fromUtf8(zib::kEmoticons[2].copied)) << "nothing copied";
    ASSERT_TRUE(menu()->isVisible());
    QTest::keyClick(menu(), Qt::Key_Return);
    EXPECT_EQ(Kept::of(data->favorites().back()), (Kept{"22", "(L)"}));
}

TEST_F(Searching, TheUsersRowsAreListedAndReadAgainWithoutACopy) {
    const zib::UserPaths paths = freshHome();
    ASSERT_TRUE(QDir().mkpath(home.filePath("config")));
    const auto write = [](const std::string &path, const QByteArray &bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write(paths.emoticons(), "Gato feliz\t^._.^\n");
    write(paths.acronyms(), "TQM\tTe quiero muchisimo\n");
    start(paths);
    const int names = ui->emoticonList->model()->rowCount();
    ASSERT_EQ(names, zib::kEmoticonCount + 1);
    EXPECT_EQ(ui->emoticonList->entry(names - 1), QStringLiteral("Gato feliz"));
    press(Qt::Key_End);
    EXPECT_EQ(clipboardText(), QStringLiteral("^._.^"));
    ASSERT_EQ(rowsOf(ui->meaningList, QStringLiteral("Te quiero muchisimo")).size(), 1);

    w->switchPage();
    const int meaning = rowsOf(ui->meaningList, QStringLiteral("Te quiero muchisimo")).value(0);
    ui->meaningList->pick(meaning);
    EXPECT_EQ(clipboardText(), QStringLiteral("TQM"));

    // A meaning sorted in before it moves the meaning picked one row down.
    write(paths.emoticons(), "Gato feliz\t^._.^\nOso\t(oso)\n");
    write(paths.acronyms(), "TQM\tTe quiero muchisimo\nAB\tAbrazos\n");
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted elsewhere"));
    w->readUserFilesAgain();
    EXPECT_EQ(ui->emoticonList->model()->rowCount(), names)
        << "the files are read away from the window's thread, and shown after";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ui->emoticonList->model()->rowCount() == names + 1; }, 5000));
    EXPECT_EQ(ui->emoticonList->pickedRow(), names - 1) << "the rows picked stay picked";
    EXPECT_EQ(ui->meaningList->pickedRow(), meaning + 1);
    EXPECT_EQ(ui->meaningList->entry(ui->meaningList->pickedRow()),
              QStringLiteral("Te quiero muchisimo"));
    EXPECT_EQ(clipboardText(), QStringLiteral("pasted elsewhere")) << "and nothing is copied";
    ui->emoticonList->setFocus();
    press(Qt::Key_End);
    EXPECT_EQ(clipboardText(), QStringLiteral("(oso)"));
    EXPECT_EQ(Kept::of(data->recent().front()), (Kept{"Oso", "(oso)"}));
}

// Reads asked for faster than they run end with the newest files shown, and free what the
// reads before made: memory after many reads is what one costs.
TEST_F(Searching, ReadsOfTheUsersTablesThatRaceEndWithTheNewestAndFreeTheOlder) {
    const zib::UserPaths paths = freshHome();
    ASSERT_TRUE(QDir().mkpath(home.filePath("config")));
    start(paths);
    auto *const read = w->findChild<zib::BackgroundRead *>(QStringLiteral("catalogRead"));
    ASSERT_NE(read, nullptr);
    std::vector<std::weak_ptr<const zib::Catalogs>> before;
    for (int n = 1; n <= 10; ++n) {
        before.push_back(data->sharedCatalogs());
        if (n == 1) { // results listed, then out of sight, hold no catalogs either
            press(Qt::Key_F, Qt::ControlModifier);
            type(QStringLiteral("cara"));
            ASSERT_FALSE(rowsShown().isEmpty());
            press(Qt::Key_Escape);
            ASSERT_FALSE(ui->search->isVisible());
        }
        QFile file(QString::fromStdString(paths.emoticons()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int row = 0; row < n * 100; ++row)
            file.write("Cara " + QByteArray::number(n) + "-" + QByteArray::number(row) + "\t:-)\n");
        file.close();
        w->readUserFilesAgain();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !read->running(); }, 10000));
    EXPECT_EQ(ui->emoticonList->model()->rowCount(), zib::kEmoticonCount + 1000);
    EXPECT_EQ(ui->emoticonList->entry(zib::kEmoticonCount + 999), QStringLiteral("Cara 10-999"));
    for (const auto &older : before)
        EXPECT_TRUE(older.expired()) << "catalogs no longer shown are freed";
}

// The goodbye while a read runs waits for it and leaves the user's data as it was: nothing
// of the read reaches a window that is gone.
TEST_F(Searching, TheGoodbyeDuringAReadOfTheUsersTablesEndsCleanly) {
    const zib::UserPaths paths = freshHome();
    ASSERT_TRUE(QDir().mkpath(home.filePath("config")));
    start(paths);
    QFile file(QString::fromStdString(paths.acronyms()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int row = 0; row < 20000; ++row)
        file.write("Z" + QByteArray::number(row) + "\tFrase " + QByteArray::number(row) + "\n");
    file.close();
    w->readUserFilesAgain();
    w.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(data->catalogs().acronyms.size(), std::size_t(zib::kAcronymCount));
}

// Another ZIB's write read under an open search lists its entries and leaves the selection on
// the entry the keys had reached; the window's own write lists nothing again.
TEST_F(Searching, TheUsersFilesReadAgainKeepTheSelectedResult) {
    const zib::UserPaths paths = freshHome();
    const auto writeRecent = [&](const QByteArray &lines) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(paths.recent())).path()));
        QFile file(QString::fromStdString(paths.recent()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines);
    };
    const QByteArray older = "Angel 2\t0:-)\t3000\nAutomovil\t(au)\t2000\nBeso\t:-*\t1000\n";
    writeRecent(older);
    start(paths);
    press(Qt::Key_F, Qt::ControlModifier);
    press(Qt::Key_Down);
    ASSERT_EQ(ui->searchResults->currentIndex().row(), 1);

    writeRecent("Vaso de martini\t(D)\t4000\n" + older);
    w->readUserFilesAgain();
    EXPECT_EQ(rowsShown().value(0), QString::fromUtf8("Vaso de martini \u2192 (D) 🍸"));
    EXPECT_EQ(ui->searchResults->currentIndex().row(), 2);
    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("(au)"));

    const QStringList shown = rowsShown();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(QString::fromStdString(paths.recent()));
            return file.open(QIODevice::ReadOnly) && file.readAll().startsWith("Automovil\t");
        },
        5000));
    w->readUserFilesAgain();
    EXPECT_EQ(rowsShown(), shown) << "the window's own write";
    EXPECT_EQ(ui->searchResults->currentIndex().row(), 2);
}

// The recent entries are written a moment after a copy, not during its click, and the
// window's end writes what is still unwritten.
TEST_F(Searching, CopiesReachTheRecentFileAMomentLaterAndAtTheEnd) {
    const zib::UserPaths paths = freshHome();
    start(paths);
    const QString recent = QString::fromStdString(paths.recent());
    // The lines as `zib --list recent` prints them: each entry's time aside.
    const auto written = [&] {
        QFile file(recent);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("(none)");
        return QString::fromUtf8(file.readAll())
            .remove(QRegularExpression(QStringLiteral("\t[0-9]+$"),
                                       QRegularExpression::MultilineOption))
            .toUtf8();
    };
    ui->emoticonList->setFocus();
    press(Qt::Key_Down);
    EXPECT_EQ(clipboardText(), QStringLiteral("0:-)"));
    EXPECT_EQ(written(), QByteArray("(none)")) << "written during the copy";
    EXPECT_TRUE(QTest::qWaitFor([&] { return written() == "Angel 2\t0:-)\n"; }, 5000))
        << written().constData();

    press(Qt::Key_Down);
    EXPECT_EQ(clipboardText(), QStringLiteral("(au)"));
    w.reset();
    EXPECT_EQ(written(), QByteArray("Automovil\t(au)\nAngel 2\t0:-)\n"));
}

} // namespace
