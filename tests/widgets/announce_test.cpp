// What the window has a screen reader told, wherever the focus is, how a reader finds the
// announcements and a menu's check items, and the focus a list shows.

#include "window_fixture.h"

#include "fake_desktop.h"
#include "platform/announcer.h"
#include "platform/clipboard.h"

#include <QAccessible>
#include <QMenu>

using namespace zib;

namespace {

// The window on a recording desktop, started, the emoticon list focused.
struct Announcing : ::testing::Test {
    // Members are built in this order and destroyed in reverse. The window takes the desktop by
    // reference, so the desktop has to come first and outlive it.
    fakes::Desktop api;
    platform::QtClipboard clipboard;
    MainWindow w{api};
    const Parts ui{w};

    // The real clipboard is attached before start() because startup itself copies an entry.
    // Running out the fake clock ends the startup wait without spending real time.
    void SetUp() override {
        api.realClipboard = &clipboard;
        w.start();
        ASSERT_TRUE(api.fakeClock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
    }
    // Hands out the live list, not a copy, so a test that wants to compare must note the size
    // before it acts.
    const QStringList &said() const { return api.fakeAnnouncer.said; }
    // Sends the key where a user's typing would land: to the focused widget, or to the window when
    // nothing has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
};

} // namespace

TEST_F(Announcing, StartupAndEveryKeyThatChangesSomethingSayWhat) {
    // Comparing the whole list shows that startup announces its copy and nothing else.
    EXPECT_EQ(said(), QStringList{QStringLiteral("Copiado: (A)")});
    // The rows form one session and cannot be reordered: Down moves from the first entry to Angel
    // 2, the two Ctrl+D presses pin and unpin that same entry, and each Ctrl+E reverses the one
    // before. Escape comes last because it hides the window.
    const struct {
        const char *what;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *told;
    } steps[] = {
        {"a copy by key", Qt::Key_Down, {}, "Copiado: 0:-)"},
        {"the entry pinned", Qt::Key_D, Qt::ControlModifier,
         "Añadido a favoritos: Angel 2, 0:-) 😇"},
        {"and unpinned", Qt::Key_D, Qt::ControlModifier, "Quitado de favoritos: Angel 2, 0:-) 😇"},
        {"the acronyms", Qt::Key_Tab, Qt::ControlModifier, "Página de acrónimos y significados"},
        {"the palette", Qt::Key_E, Qt::AltModifier, "Página de la paleta de emoticonos"},
        {"insertion on", Qt::Key_E, Qt::ControlModifier, "Escribir en la ventana activa: activado"},
        {"insertion off", Qt::Key_E, Qt::ControlModifier,
         "Escribir en la ventana activa: desactivado"},
        {"put away",
         Qt::Key_Escape,
         {},
         "ZIB, en el área de notificación. Vuelve con Mostrar, en el menú de su icono, o "
         "abriendo ZIB otra vez"},
    };
    for (const auto &step : steps) {
        // The count is copied because said() grows with the press. Asking for exactly before + 1
        // catches both silence and a key that is announced twice.
        const qsizetype before = said().size();
        press(step.key, step.modifiers);
        if (step.key == Qt::Key_Escape) {
            // Said after the hide, when a reader no longer cuts it off for the window's going.
            EXPECT_EQ(said().size(), before) << said().join(" | ").toStdString();
            EXPECT_FALSE(w.isVisible());
            EXPECT_TRUE(QTest::qWaitFor([&] { return said().size() > before; }));
        }
        ASSERT_EQ(said().size(), before + 1)
            << step.what << ": " << said().join(" | ").toStdString();
        EXPECT_EQ(said().last(), QString::fromUtf8(step.told)) << step.what;
    }
}

TEST_F(Announcing, APageKeyOnThePageThatShowsAndADesktopWithoutTraySayNoMore) {
    // The new Announcing window already shows the palette, so the count stays at the one startup
    // message.
    press(Qt::Key_E, Qt::AltModifier); // the palette shows already
    EXPECT_EQ(said().size(), 1) << said().join(" | ").toStdString();

    // Without a tray the same key must give other directions, since there is no icon menu to come
    // back through.
    api.trayShows = false; // the window manager iconifies it instead
    press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return said().size() > 1; }));
    EXPECT_EQ(said().last(), QStringLiteral("ZIB, minimizado. Vuelve desde la lista de ventanas, o "
                                            "abriendo ZIB otra vez"));
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt sends no accessibility event on the offscreen platform; the real readers' side is the
// end-to-end table with Orca. Here: what a reader finds when the event comes.
TEST(AccessibleAnnouncer, EachTextIsANotificationOfItsOwnInTheWindow) {
    QWidget window;
    platform::AccessibleAnnouncer announcer;
    // Looks the notices up afresh on each call, because announcing adds and drops children. Only
    // direct children count, so a notice parented elsewhere is not found.
    const auto notices = [&] {
        return window.findChildren<QObject *>(QStringLiteral("announcement"),
                                              Qt::FindDirectChildrenOnly);
    };
    announcer.announce(window, QStringLiteral("primero"));
    announcer.announce(window, QStringLiteral("segundo"));
    ASSERT_EQ(notices().size(), 2);
    const QStringList texts{QStringLiteral("primero"), QStringLiteral("segundo")};
    // Reading both after the second call is the point: reusing one object would make the first
    // notice say "segundo". Children are listed in the order they were added, so index n matches
    // texts[n].
    for (int n = 0; n < 2; ++n) {
        QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(notices()[n]);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->role(), QAccessible::Notification);
        EXPECT_EQ(notice->text(QAccessible::Name), texts[n])
            << "a later text changed an earlier one";
        EXPECT_EQ(notice->parent(), QAccessible::queryAccessibleInterface(&window));
    }

    // With the two from above, 52 texts have been announced by the end. Only kKeptNotices may
    // remain, and the last must be "49", so it is the older ones that are dropped.
    for (int n = 0; n < 50; ++n)
        announcer.announce(window, QString::number(n));
    ASSERT_EQ(notices().size(), qsizetype(platform::AccessibleAnnouncer::kKeptNotices));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(notices().last())->text(QAccessible::Name),
              QStringLiteral("49"));
}
#endif

TEST_F(Announcing, EveryCheckItemOfAMenuIsReadAsCheckableCheckedOrNot) {
    // Makes sure that at least one action is checked, so the comparison of checked states is tried
    // with a true value too.
    ui.startWithSessionAction->setChecked(true);
    int checkItems = 0;
    // The window's menu, and its submenus of choices.
    for (QMenu *shown : {ui.windowMenu, w.findChild<QMenu *>(QStringLiteral("copyAsMenu")),
                         w.findChild<QMenu *>(QStringLiteral("skinToneMenu"))}) {
        ASSERT_TRUE(shown);
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(shown);
        ASSERT_TRUE(menu);
        // Children and actions must pair up one to one, with separators counted, because the loop
        // uses the same n for both.
        ASSERT_EQ(menu->childCount(), int(shown->actions().size()));
        for (int n = 0; n < menu->childCount(); ++n) {
            QAccessibleInterface *item = menu->child(n);
            ASSERT_TRUE(item);
            auto *action = qobject_cast<QAction *>(item->object());
            ASSERT_EQ(action, shown->actions().at(n));
            EXPECT_EQ(menu->indexOfChild(item), n)
                << "a reader takes an item out of its menu for gone";
            EXPECT_EQ(item->parent(), menu);
            EXPECT_EQ(item->text(QAccessible::Name), action->text());
            EXPECT_EQ(item->state().checkable, action->isCheckable())
                << action->text().toStdString();
            EXPECT_EQ(item->state().checked, action->isChecked()) << action->text().toStdString();
            EXPECT_EQ(item->role() == QAccessible::CheckBox, action->isCheckable());
            checkItems += action->isCheckable();
        }
    }
    // The loop would also pass over menus without a single checkable action. Requiring at least 11
    // in the three menus together rules that out.
    EXPECT_GE(checkItems, 2 + 3 + 6);
    // A plain item stays a menu item.
    QAccessibleInterface *trayMenu = QAccessible::queryAccessibleInterface(ui.trayMenu);
    // Both conditions are needed before child(0) can be used.
    ASSERT_TRUE(trayMenu && trayMenu->childCount() > 0);
    QAccessibleInterface *first = trayMenu->child(0);
    EXPECT_FALSE(first->state().checkable);
    EXPECT_NE(first->role(), QAccessible::CheckBox);
}

TEST_F(Announcing, AListShowsItHasTheFocusAndLooksAsBeforeWithout) {
    // Moving the focus to the box first gives a picture of the same list, with the same current
    // entry, that differs only in focus.
    ui.onTopBox->setFocus();
    const QImage unfocused = ui.emoticonList->viewport()->grab().toImage();
    ui.emoticonList->setFocus();
    ASSERT_TRUE(ui.emoticonList->hasFocus());
    const QImage focused = ui.emoticonList->viewport()->grab().toImage();
    const QRect entry = ui.emoticonList->visualRect(ui.emoticonList->currentIndex());
    // Each differing pixel raises one of two counters, chosen by whether it lies in the current
    // entry's rectangle. A difference at a point inside raises changed, and one in another row
    // raises changedOutside.
    int changed = 0, changedOutside = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y))
                ++(entry.contains(x, y) ? changed : changedOutside);
    // Asking for more changed pixels than the entry is wide means that a single one-pixel line
    // across it is not enough.
    EXPECT_GT(changed, entry.width()) << "the entry with the focus looks as without";
    EXPECT_EQ(changedOutside, 0);
    ui.onTopBox->setFocus();
    // Taking the focus away again must give back the first picture exactly, so no trace of the
    // focus mark stays behind.
    EXPECT_EQ(ui.emoticonList->viewport()->grab().toImage(), unfocused);
}
