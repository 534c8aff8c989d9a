// The window's own menu and its "Iniciar con la sesión" item, in a private XDG_CONFIG_HOME:
// where a right press opens it, the entry the item writes and removes, and what it says when
// the entry cannot be written.

#include "window_fixture.h"

#include "fake_desktop.h"
#include "platform/autostart.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

using namespace zib;

namespace {

struct WindowMenu : ::testing::Test {
    QTemporaryDir home;
    fakes::Desktop api;
    MainWindow w{api};
    const Parts ui{w};

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        w.start();
        ASSERT_TRUE(api.fakeClock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    void TearDown() override {
        ui.windowMenu->hide();
        qunsetenv("XDG_CONFIG_HOME");
    }

    // A point of `surface` that no child covers: where a press reaches the surface itself.
    static QPoint bare(QWidget *surface) {
        for (int y = 0; y < surface->height(); ++y)
            for (int x = 0; x < surface->width(); ++x)
                if (!surface->childAt(x, y))
                    return {x, y};
        return {-1, -1};
    }
    bool menuOpens() {
        return QTest::qWaitFor([&] { return ui.windowMenu->isVisible(); }, 2000);
    }
    // Opens the menu with a right press on the strip and picks the item with the left button.
    void pickItem() {
        QTest::mousePress(ui.titleStrip, Qt::RightButton, {}, bare(ui.titleStrip));
        QTest::mouseRelease(ui.titleStrip, Qt::RightButton, {}, bare(ui.titleStrip));
        ASSERT_TRUE(menuOpens());
        QTest::mouseClick(ui.windowMenu, Qt::LeftButton, {},
                          ui.windowMenu->actionGeometry(ui.startWithSessionAction).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.windowMenu->isVisible(); }, 2000));
    }
};

} // namespace

TEST_F(WindowMenu, ARightPressOnTheStripOrTheBackgroundOpensIt) {
    EXPECT_EQ(ui.startWithSessionAction->text(), QStringLiteral("Iniciar con la sesión"));
    EXPECT_TRUE(ui.startWithSessionAction->isCheckable());
    for (widgets::Surface *surface : {ui.titleStrip, ui.background}) {
        SCOPED_TRACE(surface->objectName().toStdString());
        const QPoint at = bare(surface);
        ASSERT_NE(at, QPoint(-1, -1));
        api.calls.clear();
        QTest::mousePress(surface, Qt::RightButton, {}, at);
        EXPECT_TRUE(menuOpens());
        EXPECT_TRUE(api.calls.filter(QStringLiteral("move")).isEmpty()) << "a right press moved";
        ui.windowMenu->hide();
    }
}

// The keyboard's way to the same menu: the menu key or Shift+F10 wherever no entry's own
// menu takes it.
TEST_F(WindowMenu, TheMenuKeyOpensItWhereNoEntrysMenuTakesIt) {
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (QWidget *focus :
         {static_cast<QWidget *>(ui.onTopBox), static_cast<QWidget *>(ui.paletteCells[0])}) {
        for (const auto &[key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            focus->setFocus();
            QTest::keyClick(focus, key, modifiers);
            EXPECT_TRUE(menuOpens()) << focus->accessibleName().toStdString();
            ui.windowMenu->hide();
        }
    }
    QTest::keyClick(ui.paletteCells[0], Qt::Key_F10);
    EXPECT_FALSE(ui.windowMenu->isVisible()) << "F10 alone";
}

TEST_F(WindowMenu, TheItemWritesTheAutostartEntryAndRemovesIt) {
    const QString entry = home.filePath(QStringLiteral("config/autostart/zib.desktop"));
    ASSERT_NO_FATAL_FAILURE(pickItem());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
    EXPECT_TRUE(file.readAll().contains("\nExec=zib --hidden\n"));
    file.close();
    EXPECT_TRUE(ui.startWithSessionAction->isChecked());
    ASSERT_NO_FATAL_FAILURE(pickItem()); // ZIB's own entry as it wrote it goes
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(ui.startWithSessionAction->isChecked());
    ASSERT_NO_FATAL_FAILURE(pickItem());

    // Switched off by the desktop's session settings meanwhile: the menu shows it so.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    QTest::mousePress(ui.background, Qt::RightButton, {}, bare(ui.background));
    ASSERT_TRUE(menuOpens());
    EXPECT_FALSE(ui.startWithSessionAction->isChecked());
    ui.windowMenu->hide();

    ASSERT_NO_FATAL_FAILURE(pickItem()); // switches it on again in the same file
    EXPECT_TRUE(platform::startsWithSession());
    EXPECT_TRUE(ui.startWithSessionAction->isChecked());
    ASSERT_NO_FATAL_FAILURE(pickItem()); // and off: changed since ZIB wrote it, so it stays
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("\nExec=zib --hidden\nIcon=zib\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\nHidden=true\n"));
    file.close();
    EXPECT_FALSE(ui.startWithSessionAction->isChecked());
    EXPECT_TRUE(api.boxes.isEmpty()) << api.boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowMenu, SaysWhyTheEntryCannotBeWritten) {
    QFile blocker(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/config")));
    ASSERT_NO_FATAL_FAILURE(pickItem());
    ASSERT_EQ(api.boxes.size(), 1);
    EXPECT_TRUE(
        api.boxes.first().startsWith(QStringLiteral("No se pudo iniciar ZIB con la sesión")))
        << api.boxes.first().toStdString();
    EXPECT_TRUE(api.boxes.first().contains(blocker.fileName()));
    EXPECT_FALSE(ui.startWithSessionAction->isChecked());
}

// The start the autostart entry makes: behind the tray icon, nothing copied, until "Mostrar".
TEST_F(WindowMenu, AHiddenStartWaitsBehindTheIcon) {
    fakes::Desktop desktop;
    MainWindow hidden{desktop};
    hidden.startInTray();
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_TRUE(hidden.isPutAway());
    EXPECT_EQ(desktop.calls.filter(QStringLiteral("tray add")), QStringList({"tray add ZIB"}));
    EXPECT_TRUE(desktop.fakeClipboard.calls.isEmpty()) << "copied at a hidden start";
    EXPECT_EQ(Parts(hidden).emoticonList->model()->rowCount(), 88);
    hidden.bringBack();
    EXPECT_TRUE(hidden.isVisible());
    EXPECT_TRUE(desktop.fakeClipboard.calls.isEmpty());

    fakes::Desktop noTray;
    noTray.trayShows = false;
    MainWindow normal{noTray};
    normal.startInTray();
    ASSERT_TRUE(noTray.fakeClock.runOut());
    EXPECT_TRUE(normal.isVisible());
    EXPECT_EQ(noTray.fakeClipboard.calls.filter(QStringLiteral("set ")), QStringList({"set (A)"}));
    EXPECT_GE(noTray.fakeClock.now() - fakes::Clock::kStart, std::chrono::seconds(5))
        << "the tray had its few seconds";

    // A panel that comes a second after the autostart still gets the icon alone.
    fakes::Desktop lateTray;
    lateTray.trayShows = false;
    lateTray.fakeClock.handler = [&] { lateTray.trayShows = lateTray.fakeClock.pumps >= 4; };
    MainWindow late{lateTray};
    late.startInTray();
    ASSERT_TRUE(lateTray.fakeClock.runOut());
    EXPECT_FALSE(late.isVisible());
    EXPECT_TRUE(late.isPutAway());
    EXPECT_TRUE(lateTray.fakeClipboard.calls.isEmpty()) << "copied at a hidden start";
}
