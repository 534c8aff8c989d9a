#include "window_fixture.h"

#include "../unit/fake_win32.h"
#include "tray/systray.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace {

QStringList visibleItems(const principal &w) {
    QStringList shown;
    for (const platform::MenuItem *item : w.mnu_top.children())
        if (item->Visible())
            shown << item->Caption();
    return shown;
}

// Chooses `caption` in the next pop-up menu as soon as it opens, noting what it offered.
void chooseInNextPopup(const QString &caption, QStringList *offered) {
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, caption, offered] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->deleteLater();
        poll->stop();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                *offered << action->text();
            if (action->text() == caption)
                chosen = action;
        }
        if (!chosen) {
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll->start();
}

struct Commands : ::testing::Test {
    fakes::Win32 api;
    platform::ScopedWin32 installed{api};
    principal w;

    void SetUp() override {
        SysTray::TrayIconData = {};
        SysTray::IsHooked = 0;
        w.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        api.calls.clear();
        api.notifies.clear();
        api.windowPos.clear();
    }
    QStringList topMost() const {
        QStringList seen;
        for (const auto &p : api.windowPos)
            seen << (p.insertAfter == platform::HWND_TOPMOST ? "top" : "not top");
        return seen;
    }
};

} // namespace

TEST_F(Commands, MinimiseHidesBehindTheIconAndRestorePinsAgain) {
    w.onTop->setValue(0);
    api.windowPos.clear();
    w.mnuTray_Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(visibleItems(w), QStringList({"Mostrar"}));
    EXPECT_EQ(topMost(), QStringList({"not top"}));
    ASSERT_EQ(api.notifies.size(), 1u);
    EXPECT_EQ(SysTray::TrayIconData.uID, w.Icon());
    EXPECT_EQ(SysTray::TrayIconData.hIcon, w.Icon());
    EXPECT_EQ(SysTray::TrayIconData.szTip.left(4), QStringLiteral("ZIB") + QChar(0));
    EXPECT_EQ(SysTray::IsHooked, -1);
    EXPECT_EQ(w.onTop->Value(), 0) << "minimising leaves the box alone";

    const QPoint place = w.pos();
    w.mnushow_Click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pos(), place);
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
    EXPECT_EQ(SysTray::IsHooked, 0);
    EXPECT_EQ(api.notifies.back().message, SysTray::NIM_DELETE);
    EXPECT_EQ(w.onTop->Value(), 1);
    EXPECT_EQ(topMost(), QStringList({"not top", "top", "top"})) << "the box's click pins again";

    api.windowPos.clear();
    w.mnushow_Click();
    EXPECT_EQ(topMost(), QStringList({"top"})) << "a checked box raises no click";
}

TEST_F(Commands, ExitHidesTheWindowThenSaysGoodbyeThenEnds) {
    bool visibleDuringBox = true;
    api.onMsgBox = [&] { visibleDuringBox = w.isVisible(); };
    w.mnuexit_Click();
    EXPECT_FALSE(visibleDuringBox);
    EXPECT_EQ(api.boxes, QStringList({"Mas utilidades en : zib.example.org\r\n\r\n"
                                      "Si el programa te es de utilidad, escribeme a:\r\n"
                                      "zib@example.org|64| Dr. Vorlund's ZIB"}));
    EXPECT_EQ(api.calls.mid(api.calls.indexOf("MsgBox")), QStringList({"MsgBox", "End"}));
    EXPECT_TRUE(api.notifies.empty()) << "the exit removes no icon";
}

TEST_F(Commands, AWindowManagersCloseEndsTheProgram) {
    w.close();
    EXPECT_EQ(api.ends, 1);
    EXPECT_TRUE(api.boxes.isEmpty()) << "no goodbye: the user did not ask for it";
}

TEST_F(Commands, GlyphsRunTheirCommandsOnAClickNotOnAPress) {
    QTest::mousePress(w.lbl_minimo, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(w.isVisible());
    QTest::mouseRelease(w.lbl_minimo, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_FALSE(w.isVisible());
    w.mnushow_Click();

    QTest::mouseClick(w.lbl_salir, Qt::RightButton, {}, QPoint(8, 10));
    EXPECT_EQ(api.ends, 0);
    QTest::mouseClick(w.lbl_salir, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(api.ends, 1);
}

TEST_F(Commands, ALeftPressOnTheBackgroundStripOrLogoStartsAMove) {
    const QString move = QStringLiteral("SendMessageA %1 161 2 0").arg(w.hWnd());
    const struct {
        const char *name;
        QWidget *surface;
        QPoint at;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool moves;
    } presses[] = {
        {"background", w.client(), {2, 60}, Qt::LeftButton, {}, true},
        {"strip", w.barra->inner(), {200, 12}, Qt::LeftButton, Qt::ShiftModifier, true},
        {"logo", w.Image1, {9, 9}, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, true},
        {"strip, right button", w.barra->inner(), {200, 12}, Qt::RightButton, {}, false},
        {"logo, middle button", w.Image1, {9, 9}, Qt::MiddleButton, {}, false},
        {"caption", w.Label1[0], {20, 10}, Qt::LeftButton, {}, false},
        {"greyed glyph", w.Image2, {25, 7}, Qt::LeftButton, {}, false},
        {"preview", w.muestra, {20, 10}, Qt::LeftButton, {}, false},
        {"page label", w.lbl_X, {20, 10}, Qt::LeftButton, {}, false},
        {"palette box", w.Picture1->inner(), {2, 2}, Qt::LeftButton, {}, false},
    };
    for (const auto &p : presses) {
        api.calls.clear();
        QTest::mousePress(p.surface, p.button, p.modifiers, p.at);
        QTest::mouseRelease(p.surface, p.button, p.modifiers, p.at);
        EXPECT_EQ(api.calls.filter("SendMessageA"), p.moves ? QStringList({move}) : QStringList())
            << p.name;
        if (p.moves) {
            EXPECT_EQ(api.calls.first(), QStringLiteral("ReleaseCapture")) << p.name;
        }
    }
}

TEST_F(Commands, TheTrayMenuOffersWhatTheStateAllowsAndRunsTheChoiceBeforeReturning) {
    w.mnuTray_Click();
    api.calls.clear();
    QStringList offered;
    chooseInNextPopup(QStringLiteral("Mostrar"), &offered);
    EXPECT_EQ(SysTray::TrayWindowProc(w.hWnd(), 517, w.Icon(), 516), -1);
    EXPECT_EQ(api.calls.first(), QStringLiteral("SetForegroundWindow %1").arg(w.hWnd()));
    EXPECT_EQ(offered, QStringList({"Mostrar"}));
    EXPECT_TRUE(w.isVisible()) << "the chosen command ran inside the call";

    offered.clear();
    chooseInNextPopup(QString(), &offered);  // closed without a choice
    w.mnuTray_Click();
    const auto before = api.calls.size();
    EXPECT_EQ(SysTray::TrayWindowProc(w.hWnd(), 517, 0, 516), -1);
    EXPECT_EQ(offered, QStringList({"Mostrar"}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(api.calls.size(), before + 1) << "only the foreground call";
}

// A choice made in the tray menu during the second of waiting at startup.
struct ChoiceDuringStartup : ::testing::Test {
    fakes::Win32 api;
    platform::ScopedWin32 installed{api};
    principal w;
    QStringList offered;

    void SetUp() override {
        SysTray::TrayIconData = {};
        SysTray::IsHooked = 0;
    }
    void startChoosing(const QString &caption) {
        QTimer::singleShot(200, [this, caption] {
            chooseInNextPopup(caption, &offered);
            SysTray::TrayWindowProc(w.hWnd(), 517, w.Icon(), 516);
        });
        w.Show();
    }
};

TEST_F(ChoiceDuringStartup, EveryItemIsOfferedAndMostrarRestoresTwice) {
    startChoosing(QStringLiteral("Mostrar"));
    EXPECT_EQ(offered, QStringList({"Mostrar", "Minimizar", "E&xit"}));
    EXPECT_EQ(api.calls.filter("SetWindowLongA").size(), 2) << "the second unhook finds nothing";
    EXPECT_EQ(api.calls.filter("Shell_NotifyIconA 2").size(), 2);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));
}

TEST_F(ChoiceDuringStartup, MinimizarKeepsTheHookAndStartupRestoresAfterTheWait) {
    startChoosing(QStringLiteral("Minimizar"));
    EXPECT_EQ(api.calls.filter("SetWindowLongA").size(), 2) << "hooked once, unhooked once";
    EXPECT_EQ(api.calls.filter("Shell_NotifyIconA 0").size(), 2) << "the duplicate add";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
}

TEST_F(ChoiceDuringStartup, ExitEndsFromInsideTheWait) {
    startChoosing(QStringLiteral("E&xit"));
    ASSERT_EQ(api.ends, 1);
    const int end = int(api.calls.indexOf("End"));
    EXPECT_LT(end, int(api.calls.indexOf("Shell_NotifyIconA 2"))) << "before the restore";
    EXPECT_EQ(api.calls.filter("SetWindowLongA").size(), 2);
}
