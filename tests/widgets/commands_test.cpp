#include "window_fixture.h"

#include "catalogs/search.h"
#include "fake_desktop.h"
#include "kept_entries.h"
#include "platform/clipboard.h"
#include "userstate/userdata.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

using namespace zib;

namespace {

QStringList visibleItems(const MainWindow &w) {
    const Parts ui{w};
    QStringList shown;
    for (const QAction *item : ui.trayMenu->actions())
        if (item->isVisible())
            shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return shown;
}

// The window on a recording desktop; the clipboard is the real one.
struct OnFakeDesktop : ::testing::Test {
    fakes::Desktop api;
    platform::QtClipboard clipboard;
    MainWindow w{api};
    const Parts ui{w};

    OnFakeDesktop() { api.realClipboard = &clipboard; }
    QStringList pins() const {
        QStringList seen;
        for (const QString &call : api.calls)
            if (call == QLatin1String("pin") || call == QLatin1String("unpin"))
                seen << call;
        return seen;
    }
};

struct Commands : OnFakeDesktop {
    void SetUp() override {
        w.start();
        ASSERT_TRUE(api.fakeClock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        api.calls.clear();
    }
};

// A desktop that keeps no window above the others (sway, native Wayland), made before the
// window asks it.
struct UnpinnableDesktop {
    fakes::Desktop api;
    UnpinnableDesktop() { api.pinnable = false; }
};
struct OnAnUnpinnableDesktop : UnpinnableDesktop, ::testing::Test {
    platform::QtClipboard clipboard;
    MainWindow w{api};
    const Parts ui{w};
    OnAnUnpinnableDesktop() { api.realClipboard = &clipboard; }
};

} // namespace

TEST_F(Commands, MinimiseHidesBehindTheIconAndRestorePinsAgain) {
    ui.onTopBox->setChecked(false);
    api.calls.clear();
    w.putAway();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(visibleItems(w), QStringList({"Mostrar"}));
    EXPECT_EQ(pins(), QStringList({"unpin"}));
    EXPECT_EQ(api.calls.filter("tray add"), QStringList({"tray add ZIB"}));
    EXPECT_EQ(api.lastAdded.window, &w);
    EXPECT_EQ(api.lastAdded.icon.cacheKey(), w.icon().cacheKey());
    EXPECT_EQ(api.lastAdded.toolTip, QStringLiteral("ZIB"));
    EXPECT_TRUE(w.isPutAway());
    EXPECT_EQ(ui.onTopBox->checkState(), Qt::Unchecked) << "minimising leaves the box alone";

    const QPoint place = w.pos();
    w.bringBack();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pos(), place);
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
    EXPECT_FALSE(w.isPutAway());
    EXPECT_EQ(api.calls.filter("tray").last(), QStringLiteral("tray remove"));
    EXPECT_FALSE(api.iconShown);
    EXPECT_EQ(ui.onTopBox->checkState(), Qt::Checked);
    EXPECT_EQ(pins(), QStringList({"unpin", "pin", "pin"})) << "the box's click pins again";

    api.calls.clear();
    w.bringBack();
    EXPECT_EQ(pins(), QStringList({"pin"})) << "a checked box raises no click";
}

TEST_F(Commands, ExitHidesTheWindowThenSaysGoodbyeThenEnds) {
    bool visibleDuringBox = true;
    api.onMessageBox = [&] { visibleDuringBox = w.isVisible(); };
    w.sayGoodbyeAndExit();
    EXPECT_FALSE(visibleDuringBox);
    EXPECT_EQ(api.boxes, QStringList({"Mas utilidades en : zib.example.org\n\n"
                                      "Si el programa te es de utilidad, escribeme a:\n"
                                      "zib@example.org|64| Dr. Vorlund's ZIB"}));
    EXPECT_EQ(api.calls.mid(api.calls.indexOf("box")), QStringList({"box", "end"}));
    EXPECT_TRUE(api.calls.filter("tray").isEmpty()) << "the exit removes no icon";
}

TEST_F(Commands, AWindowManagersCloseSaysGoodbyeThenEnds) {
    // Alt+F4 under a window manager, or its close button.
    EXPECT_FALSE(w.close()) << "the window went before the goodbye";
    QCoreApplication::processEvents();
    EXPECT_EQ(api.boxes.size(), 1);
    EXPECT_EQ(api.calls.mid(api.calls.indexOf("box")), QStringList({"box", "end"}));
}

TEST_F(Commands, GlyphsRunTheirCommandsOnAClickNotOnAPress) {
    QTest::mousePress(ui.minimiseButton, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(w.isVisible());
    QTest::mouseRelease(ui.minimiseButton, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_FALSE(w.isVisible());
    w.bringBack();

    QTest::mouseClick(ui.closeButton, Qt::RightButton, {}, QPoint(8, 10));
    EXPECT_EQ(api.calls.count("end"), 0);
    QTest::mouseClick(ui.closeButton, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(api.calls.count("end"), 1);
}

TEST_F(Commands, ALeftPressOnTheBackgroundStripOrLogoStartsAMove) {
    const struct {
        const char *name;
        QWidget *surface;
        QPoint at;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool moves;
    } presses[] = {
        {"background", ui.background, {2, 60}, Qt::LeftButton, {}, true},
        {"strip", ui.titleStrip, {200, 12}, Qt::LeftButton, Qt::ShiftModifier, true},
        {"logo", ui.logo, {9, 9}, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, true},
        {"strip, right button", ui.titleStrip, {200, 12}, Qt::RightButton, {}, false},
        {"logo, middle button", ui.logo, {9, 9}, Qt::MiddleButton, {}, false},
        {"caption", ui.caption, {20, 10}, Qt::LeftButton, {}, false},
        {"greyed glyph", ui.titleGlyphs, {25, 7}, Qt::LeftButton, {}, false},
        {"preview", ui.preview, {20, 10}, Qt::LeftButton, {}, false},
        {"page label", ui.pageSwitch, {20, 10}, Qt::LeftButton, {}, false},
        {"palette box", ui.paletteBox->content(), {2, 2}, Qt::LeftButton, {}, false},
        {"palette border", ui.paletteBox, {0, 0}, Qt::LeftButton, {}, false},
        {"palette border, left edge", ui.paletteBox, {0, 37}, Qt::LeftButton, {}, false},
        {"list frame", ui.emoticonList, {0, 27}, Qt::LeftButton, {}, false},
        {"list frame, right button", ui.emoticonList, {0, 27}, Qt::RightButton, {}, false},
        {"beside the box's caption", ui.onTopBox, {60, 9}, Qt::LeftButton, {}, false},
        {"beside the caption, middle button", ui.onTopBox, {60, 9}, Qt::MiddleButton, {}, false},
    };
    for (const auto &p : presses) {
        api.calls.clear();
        QTest::mousePress(p.surface, p.button, p.modifiers, p.at);
        QTest::mouseRelease(p.surface, p.button, p.modifiers, p.at);
        QTest::mouseDClick(p.surface, p.button, p.modifiers, p.at);
        EXPECT_EQ(api.calls.contains("move"), p.moves) << p.name;
    }
}

TEST_F(Commands, OnTopTogglesOnALeftClickAnywhereOnItsWidth) {
    const int right = ui.onTopBox->width() - 1;
    for (const QPoint at : {QPoint(5, 9), QPoint(60, 9), QPoint(right, 1), QPoint(right, 17)}) {
        const bool before = ui.onTopBox->isChecked();
        QTest::mouseClick(ui.onTopBox, Qt::LeftButton, {}, at);
        EXPECT_EQ(ui.onTopBox->isChecked(), !before) << at.x() << ", " << at.y();
        QTest::mouseClick(ui.onTopBox, Qt::RightButton, {}, at);
        QTest::mouseClick(ui.onTopBox, Qt::MiddleButton, {}, at);
        EXPECT_EQ(ui.onTopBox->isChecked(), !before) << "another button toggled it";
    }
    EXPECT_EQ(pins(), QStringList({"unpin", "pin", "unpin", "pin"}));
}

TEST_F(Commands, TheTrayMenuOffersWhatTheStateAllowsAndRunsTheChoiceBeforeReturning) {
    w.putAway();
    api.calls.clear();
    api.choice = QStringLiteral("Mostrar");
    api.trayRightPress();
    EXPECT_EQ(api.calls.mid(0, 2), QStringList({"activate", "popup Mostrar"}));
    EXPECT_TRUE(w.isVisible()) << "the chosen command ran inside the call";

    api.choice.clear(); // closed without a choice
    w.putAway();
    api.calls.clear();
    api.trayRightPress();
    EXPECT_EQ(api.calls, QStringList({"activate", "popup Mostrar"}));
    EXPECT_FALSE(w.isVisible());

    w.bringBack();
    api.calls.clear();
    api.trayRightPress();
    EXPECT_TRUE(api.calls.isEmpty()) << "a shown window's icon opens nothing";
}

TEST_F(Commands, TheDesktopBringingBackAnIconifiedWindowRestoresAsMostrar) {
    ui.onTopBox->setChecked(false);
    w.putAway();
    ASSERT_TRUE(api.restoreCommand);
    api.restoreCommand();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isPutAway());
    EXPECT_EQ(ui.onTopBox->checkState(), Qt::Checked);
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
}

// A choice made in the tray menu during the second of waiting at startup.
struct ChoiceDuringStartup : OnFakeDesktop {
    void startChoosing(const QString &caption) {
        api.choice = caption;
        api.fakeClock.handler = [this] {
            if (api.fakeClock.pumps == 2)
                api.trayRightPress();
        };
        w.start();
        ASSERT_TRUE(api.fakeClock.runOut());
    }
};

TEST_F(ChoiceDuringStartup, EveryItemIsOfferedAndMostrarRestoresTwice) {
    startChoosing(QStringLiteral("Mostrar"));
    EXPECT_EQ(api.offered, QStringList({"Mostrar", "Minimizar", "-", "E&xit"}));
    EXPECT_EQ(api.calls.filter("tray remove").size(), 2);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));
}

TEST_F(ChoiceDuringStartup, MinimizarKeepsTheHookAndStartupRestoresAfterTheWait) {
    startChoosing(QStringLiteral("Minimizar"));
    EXPECT_EQ(api.calls.filter("tray add").size(), 2) << "the duplicate add";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
}

TEST_F(ChoiceDuringStartup, ExitEndsFromInsideTheWait) {
    startChoosing(QStringLiteral("E&xit"));
    ASSERT_EQ(api.calls.count("end"), 1);
    EXPECT_EQ(api.calls.mid(api.calls.indexOf("box")), QStringList({"box", "end"}))
        << "the restore ran after the end";
    EXPECT_EQ(api.fakeClock.pumps, 2) << "the rest of the second was not waited";
    EXPECT_FALSE(w.isVisible());
}

TEST_F(OnAnUnpinnableDesktop, OnTopClaimsNoPinningThroughStartHidingAndRestore) {
    const auto claimsNothing = [&](const char *when) {
        EXPECT_EQ(ui.onTopBox->checkState(), Qt::Unchecked) << when;
        EXPECT_FALSE(ui.onTopBox->isEnabled()) << when;
        EXPECT_EQ(ui.onTopBox->toolTip(),
                  QStringLiteral("Este escritorio no permite mantener la ventana encima"))
            << when;
        EXPECT_FALSE(api.calls.contains(QStringLiteral("pin"))) << when;
    };
    claimsNothing("built");
    w.start();
    ASSERT_TRUE(api.fakeClock.runOut());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    claimsNothing("started");
    QTest::mouseClick(ui.onTopBox, Qt::LeftButton, {}, {8, 9});
    claimsNothing("clicked");
    w.putAway();
    w.bringBack();
    claimsNothing("back from the tray");
}

// A session may start zib before its window manager: once the manager can pin, the window
// pins when it comes back, and the box says so.
TEST_F(OnAnUnpinnableDesktop, AWindowManagerThatStartsLaterPinsOnTheNextShow) {
    w.start();
    ASSERT_TRUE(api.fakeClock.runOut());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    api.pinnable = true;
    w.putAway();
    api.calls.clear();
    w.bringBack();
    EXPECT_TRUE(api.calls.contains(QStringLiteral("pin")));
    EXPECT_EQ(ui.onTopBox->checkState(), Qt::Checked);
    EXPECT_TRUE(ui.onTopBox->isEnabled());
    EXPECT_TRUE(ui.onTopBox->toolTip().isEmpty());
}

// The tray menu opened during the startup second, on the real desktop: the wait holds while
// it is open, and startup goes on once it was dismissed or its command has run.
TEST(MenuDuringStartup, HoldsTheWaitUntilTheMenuClosesThenStartupGoesOn) {
    const struct {
        const char *name;
        bool choose; // "Minimizar", or dismissed
    } ways[] = {{"dismissed", false}, {"Minimizar chosen", true}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        TestDesktop test;
        MainWindow w(test.desktop);
        const Parts ui{w};
        int chosen = 0;
        QObject::connect(ui.minimiseAction, &QAction::triggered, [&] { ++chosen; });
        bool shownWhileOpen = false, menuStayed = true;
        test.clock.handler = [&] {
            const int pump = test.clock.pumps;
            if (pump == 2) {
                QSystemTrayIcon *icon = test.desktop.findChildren<QSystemTrayIcon *>().value(0);
                ASSERT_TRUE(icon);
                emit icon->activated(QSystemTrayIcon::Context);
            } else if (pump > 2 && pump < 10) {
                shownWhileOpen |= w.isVisible();
                menuStayed &= ui.trayMenu->isVisible();
            } else if (pump == 10) {
                if (way.choose)
                    QTest::mouseClick(ui.trayMenu, Qt::LeftButton, {},
                                      ui.trayMenu->actionGeometry(ui.minimiseAction).center());
                else
                    ui.trayMenu->hide();
            }
        };
        w.start();
        ASSERT_TRUE(test.clock.runOut());
        EXPECT_FALSE(shownWhileOpen) << "the second ended under the open menu";
        EXPECT_TRUE(menuStayed);
        EXPECT_EQ(test.clock.pumps, 10) << "startup goes on as the menu closes";
        EXPECT_EQ(chosen, way.choose ? 1 : 0);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(ui.trayMenu->isVisible());
        EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));
    }
}

namespace {

// The window over user data whose configuration folder can be made unwritable: a plain file
// where the folder should be.
struct FailingWrites : ::testing::Test {
    QTemporaryDir home;
    fakes::Desktop api;
    UserData data{UserPaths{home.filePath(QStringLiteral("config/zib")).toStdString(),
                            home.filePath(QStringLiteral("state/zib")).toStdString()},
                  search::builtinTables()};
    MainWindow w{api, &data};

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        w.start();
        ASSERT_TRUE(api.fakeClock.runOut());
    }
    // The folder moves away for a file while blocked, and comes back.
    void blockConfig(bool blocked) {
        const QString config = home.filePath(QStringLiteral("config"));
        const QString away = home.filePath(QStringLiteral("away"));
        if (blocked) {
            QDir().rename(config, away);
            QFile file(config);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QFile::remove(config));
            QDir().rename(away, config);
        }
    }
};

} // namespace

TEST_F(FailingWrites, AreToldOnceInSpanishUntilAWriteWorksAgain) {
    const QString favorites = home.filePath(QStringLiteral("config/zib/favorites.tsv"));
    blockConfig(true);
    w.toggleFavorite(); // the startup copy, Angel 1
    ASSERT_EQ(api.boxes.size(), 1);
    EXPECT_EQ(api.boxes[0], QStringLiteral("No se pudo guardar ") + favorites +
                                QString::fromUtf8(": una parte de la ruta no es una carpeta.\n\n"
                                                  "ZIB conserva los cambios y los guarda en "
                                                  "cuanto pueda escribir el archivo.|0|"));
    w.toggleFavorite();
    w.toggleFavorite();
    EXPECT_EQ(api.boxes.size(), 1) << "told once";
    EXPECT_TRUE(data.isFavorite(tests::kept("Angel 1", "(A)")));

    blockConfig(false);
    auto *names = w.findChild<widgets::ListView *>(QStringLiteral("emoticonList"));
    ASSERT_TRUE(names);
    QTest::keyClick(names, Qt::Key_Down); // Angel 2, copied
    w.toggleFavorite();                   // Angel 2, written with the pin that waited
    EXPECT_EQ(api.boxes.size(), 1);
    QFile file(favorites);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Angel 1\t(A)\nAngel 2\t0:-)\n"));

    // Writes worked in between: a new failure is news.
    blockConfig(true);
    w.toggleFavorite();
    EXPECT_EQ(api.boxes.size(), 2);
}
