/*
 * Checks the insertion mode of the main window on a fake desktop that records calls: what a pick
 * pastes, who holds the focus, and what is kept in the settings. The first fixture starts the
 * window and works its parts with mouse and keys. The second builds on it: it puts the window away
 * with insertion on, then brings it back by key or by mouse and follows the focus to the window
 * noted before. The recorded order is the heart of these tests, since a paste lands wherever the
 * focus is at that moment.
 */
#include "window_fixture.h"

#include "fake_desktop.h"
#include "platform/clipboard.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>

#include <memory>

using namespace zib;
using platform::InsertionReach;

namespace {

// The path is built from the environment at each call. With XDG_CONFIG_HOME unset it would become
// "/zib/settings" at the root, so the tests need that variable set.
QString settingsPath() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/zib/settings");
}

QString settingsText() {
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeSettings(const QByteArray &text) {
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/zib"));
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// "focus back to 66" ends in a window number, not in " focus", so it needs a prefix check of its
// own.
QStringList pastesAndFocus(const QStringList &calls) {
    QStringList seen;
    for (const QString &call : calls)
        if (call.startsWith(QLatin1String("paste ")) || call.endsWith(QLatin1String(" focus")) ||
            call.startsWith(QLatin1String("focus back")))
            seen << call;
    return seen;
}

// The window on a recording desktop that reaches `reach`, loaded and shown.
struct Insertion : ::testing::Test {
    // Destruction runs from the bottom up: the parts go before the window they were taken from,
    // and the window before the clipboard and the desktop it works on.
    fakes::Desktop api;
    platform::QtClipboard clipboard;
    std::unique_ptr<MainWindow> w;
    std::optional<Parts> ui;

    void SetUp() override { QFile::remove(settingsPath()); }

    void open(InsertionReach reach = InsertionReach::Everywhere) {
        api.realClipboard = &clipboard;
        api.reach = reach;
        w = std::make_unique<MainWindow>(api);
        // The parts are taken from a finished window, which is why they sit in an optional that
        // stays empty until open() is called.
        ui.emplace(*w);
        w->start();
        ASSERT_TRUE(api.fakeClock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void clickCell(int n) { QTest::mouseClick(ui->paletteCells[size_t(n)], Qt::LeftButton); }
};

TEST_F(Insertion, OffByDefaultAClickOnlyCopies) {
    open();
    EXPECT_EQ(ui->insertionAction->text(), QStringLiteral("Escribir en la ventana activa"));
    EXPECT_TRUE(ui->insertionAction->isCheckable());
    EXPECT_TRUE(ui->insertionAction->isEnabled());
    EXPECT_FALSE(ui->insertionAction->isChecked());
    EXPECT_TRUE(ui->insertionAction->toolTip().contains(QStringLiteral("no recibe el teclado")))
        << ui->insertionAction->toolTip().toStdString();
    clickCell(22);
    EXPECT_EQ(clipboardText(), QStringLiteral("(L)"));
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList());
}

TEST_F(Insertion, OnAClickCopiesThenPastesAndTheWindowGivesUpTheFocusUntilOff) {
    open();
    // Dropping the startup's calls leaves a list that begins with the switch itself: focus refused
    // once, then one paste for each of the two picks.
    api.calls.clear();
    ui->insertionAction->trigger();
    EXPECT_TRUE(w->insertionOn());
    EXPECT_TRUE(ui->insertionAction->isChecked());
    EXPECT_EQ(settingsText(), QStringLiteral("insert-into-focused-window=on\n"));
    clickCell(22);
    Shown::clickRow(ui->emoticonList, 1);
    EXPECT_EQ(clipboardText(), QStringLiteral("0:-)"));
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"refuses focus", "paste (L)", "paste 0:-)"}));

    api.calls.clear();
    ui->insertionAction->trigger();
    EXPECT_FALSE(w->insertionOn());
    // This click leaves no entry, so the list holds only the focus taken back when insertion was
    // switched off.
    clickCell(21);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"takes focus"}));
    EXPECT_EQ(settingsText(), QStringLiteral("insert-into-focused-window=off\n"));
}

TEST_F(Insertion, KeptOnForTheNextRunWithoutPastingTheStartupCopy) {
    writeSettings("insert-into-focused-window=on\n");
    open();
    EXPECT_TRUE(ui->insertionAction->isChecked());
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));
    // Started from the command line, it takes the keys: the choice kept locks no one out.
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"refuses focus", "takes focus"}));
    EXPECT_TRUE(w->broughtByKey());
}

TEST_F(Insertion, TheKeySwitchesItAndARightPressOnStripOrBackgroundOpensTheMenu) {
    open();
    w->activateWindow();
    // The shortcut is sent to the window itself, so it has to work without any particular child
    // being the target.
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(w->insertionOn());

    for (QWidget *place :
         {static_cast<QWidget *>(ui->titleStrip), static_cast<QWidget *>(ui->background)}) {
        QTest::mousePress(place, Qt::LeftButton, {}, QPoint(200, 12));
        QTest::mouseRelease(place, Qt::LeftButton, {}, QPoint(200, 12));
        EXPECT_FALSE(ui->windowMenu->isVisible());
        QTest::mousePress(place, Qt::RightButton, {}, QPoint(200, 12));
        EXPECT_TRUE(ui->windowMenu->isVisible());
        ui->windowMenu->hide();
    }
}

TEST_F(Insertion, WhereNoPasteCanReachTheItemIsOffAndSaysWhy) {
    writeSettings("insert-into-focused-window=on\n");
    open(InsertionReach::Nowhere);
    EXPECT_FALSE(ui->insertionAction->isEnabled());
    EXPECT_FALSE(ui->insertionAction->isChecked());
    // It names the way that types on Wayland, where the desktop lets it, and where to learn
    // whether this one does.
    EXPECT_TRUE(ui->insertionAction->toolTip().contains(QStringLiteral("Wayland")));
    EXPECT_TRUE(ui->insertionAction->toolTip().contains(QStringLiteral("zib --copy CLAVE --paste")))
        << ui->insertionAction->toolTip().toStdString();
    EXPECT_TRUE(ui->insertionAction->toolTip().contains(QStringLiteral("zib --doctor")));
    // Even when switched on directly, past the disabled action, a pick stays a plain copy.
    w->setInsertion(true);
    clickCell(22);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList());
}

TEST_F(Insertion, UnderXWaylandTheTooltipSaysItReachesX11WindowsOnly) {
    open(InsertionReach::X11WindowsOnly);
    EXPECT_TRUE(ui->insertionAction->isEnabled());
    EXPECT_TRUE(
        ui->insertionAction->toolTip().contains(QStringLiteral("solo llega a las ventanas de X11")))
        << ui->insertionAction->toolTip().toStdString();
    EXPECT_TRUE(ui->insertionAction->toolTip().contains(QStringLiteral(
        "lo elegido con el teclado se escribe donde el compositor devuelve el foco")));
}

// Brought by a key or by the mouse, with insertion on: the window that had the focus is
// noted (window 66 on the fake desktop) and gets it back with the text picked by keys.
struct BroughtBack : Insertion {
    // The order matters: the base SetUp() deletes the settings file, so the choice is written
    // after it and before open() starts the window.
    void SetUp() override {
        Insertion::SetUp();
        writeSettings("insert-into-focused-window=on\n");
        open();
        // Into the tray, as the first pick of a start from the command line left it.
        w->putAway();
        // Set only after the startup and the putting away, so 66 can be noted only when a test
        // brings the window back. The calls are then cleared, so the lists begin with that step.
        api.otherFocused = 66;
        api.calls.clear();
    }
    // The list gets the focus first and the key is sent to it. Return picks the current row: "(A)"
    // when nothing moved, "0:-)" after one Down.
    void pressOnNames(Qt::Key key) {
        ui->emoticonList->setFocus();
        QTest::keyClick(ui->emoticonList, key);
    }
};

TEST_F(BroughtBack, ByAKeyReturnGivesTheFocusBackAndTypesThereThenClicksTypeAsBefore) {
    w->bringBackByKey();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"takes focus"}));
    EXPECT_TRUE(api.calls.contains(QStringLiteral("activate")));
    api.calls.clear();
    pressOnNames(Qt::Key_Down);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList()) << "a move types nothing";
    // The focus has to be back at 66 before the paste, or the text would go to the window that was
    // focused until then. The pick also ends the state of having been brought by a key, while the
    // window stays visible.
    pressOnNames(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("0:-)"));
    EXPECT_EQ(pastesAndFocus(api.calls),
              QStringList({"refuses focus", "focus back to 66", "paste 0:-)"}));
    EXPECT_FALSE(w->broughtByKey());
    EXPECT_TRUE(w->isVisible());
    // The focus is the chat's again: a click types into whichever window has it.
    api.calls.clear();
    // No focus entry comes with this paste: the handover belongs to the first pick after the key,
    // and later clicks paste directly.
    clickCell(22);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"paste (L)"}));
}

TEST_F(BroughtBack, ByAKeyEscapeGivesTheFocusBackWithNothingTyped) {
    w->bringBackByKey();
    // Cleared after the window is back, so the list shows only what Escape does: the same handover
    // as a pick, without a paste at its end.
    api.calls.clear();
    pressOnNames(Qt::Key_Escape);
    EXPECT_TRUE(w->isPutAway());
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"refuses focus", "focus back to 66"}));
}

TEST_F(BroughtBack, WhereTheDesktopCannotHandTheFocusOverAPickPutsTheWindowAwayFirst) {
    api.focusReturns = false; // a Wayland compositor's
    w->bringBackByKey();
    api.calls.clear();
    pressOnNames(Qt::Key_Return);
    EXPECT_TRUE(w->isPutAway());
    // pastesAndFocus() would drop "hide", and its place is the point here: the window is hidden
    // after refusing the focus and before the focus is handed back and the text pasted. The
    // pattern is anchored at the start and filter() keeps the order.
    const QStringList calls = api.calls.filter(
        QRegularExpression(QStringLiteral("^(hide|refuses focus|focus back|paste)")));
    EXPECT_EQ(calls, QStringList({"refuses focus", "hide", "focus back to 66", "paste (A)"}));
}

TEST_F(BroughtBack, ByTheMouseItNeverTakesTheFocusAndAClickTypesWhereTheFocusIs) {
    // Unlike the return by key, this records no "takes focus", and the later click has no focus to
    // hand back, so the paste is the only entry.
    ui->showAction->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->broughtByKey());
    clickCell(22);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"paste (L)"}));
}

TEST_F(BroughtBack, ASecondKeyWhileItHasTheFocusKeepsTheWindowNotedFirst) {
    w->bringBackByKey();
    // The second key finds no other window focused. Had it noted this 0 over the 66, the pick
    // would have no window to return to; the list shows the focus taken twice and still given back
    // to 66.
    api.otherFocused = 0; // the window itself has the focus now
    w->bringBackByKey();
    pressOnNames(Qt::Key_Return);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"takes focus", "takes focus", "refuses focus",
                                                      "focus back to 66", "paste (A)"}));
}

TEST_F(BroughtBack, SwitchedOffAndOnFromInsideTheWindowNoWindowIsNotedForIt) {
    w->bringBackByKey();
    // Switching off takes the focus, which gives the second "takes focus" below, and forgets that
    // a key brought the window. Return then adds no entry of its own.
    w->setInsertion(false);
    EXPECT_FALSE(w->broughtByKey());
    pressOnNames(Qt::Key_Return);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"takes focus", "takes focus"}))
        << "insertion off types nothing";
    w->setInsertion(true);
    api.calls.clear();
    // With insertion on again, the pick pastes without a "focus back" entry, so window 66 from the
    // earlier key is no longer used.
    clickCell(22);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"paste (L)"}));
}

} // namespace
