#include "window_fixture.h"

#include "fake_desktop.h"
#include "platform/clipboard.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <memory>

using namespace zib;
using platform::InsertionReach;

namespace {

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

QStringList pastesAndFocus(const QStringList &calls) {
    QStringList seen;
    for (const QString &call : calls)
        if (call.startsWith(QLatin1String("paste ")) || call.endsWith(QLatin1String(" focus")))
            seen << call;
    return seen;
}

// The window on a recording desktop that reaches `reach`, loaded and shown.
struct Insert : ::testing::Test {
    fakes::Desktop api;
    platform::QtClipboard clipboard;
    std::unique_ptr<MainWindow> w;

    void SetUp() override { QFile::remove(settingsPath()); }

    void open(InsertionReach reach = InsertionReach::Everywhere) {
        api.realClipboard = &clipboard;
        api.reach = reach;
        w = std::make_unique<MainWindow>(api);
        w->start();
        ASSERT_TRUE(api.fakeClock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void clickCell(int n) { QTest::mouseClick(w->paletteCells[size_t(n)], Qt::LeftButton); }
};

TEST_F(Insert, OffByDefaultAClickOnlyCopies) {
    open();
    EXPECT_EQ(w->insertAction->text(), QStringLiteral("Escribir en la ventana activa"));
    EXPECT_TRUE(w->insertAction->isCheckable());
    EXPECT_TRUE(w->insertAction->isEnabled());
    EXPECT_FALSE(w->insertAction->isChecked());
    EXPECT_TRUE(w->insertAction->toolTip().contains(QStringLiteral("no recibe el teclado")))
        << w->insertAction->toolTip().toStdString();
    clickCell(22);
    EXPECT_EQ(clipboardText(), QStringLiteral("(L)"));
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList());
}

TEST_F(Insert, OnAClickCopiesThenPastesAndTheWindowGivesUpTheFocusUntilOff) {
    open();
    api.calls.clear();
    w->insertAction->trigger();
    EXPECT_TRUE(w->insertsIntoFocusedWindow());
    EXPECT_TRUE(w->insertAction->isChecked());
    EXPECT_EQ(settingsText(), QStringLiteral("insert-into-focused-window=on\n"));
    clickCell(22);
    Shown::clickRow(w->emoticonList, 1);
    EXPECT_EQ(clipboardText(), QStringLiteral("0:-)"));
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"refuses focus", "paste (L)", "paste 0:-)"}));

    api.calls.clear();
    w->insertAction->trigger();
    EXPECT_FALSE(w->insertsIntoFocusedWindow());
    clickCell(21);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"takes focus"}));
    EXPECT_EQ(settingsText(), QStringLiteral("insert-into-focused-window=off\n"));
}

TEST_F(Insert, KeptOnForTheNextRunWithoutPastingTheStartupCopy) {
    writeSettings("insert-into-focused-window=on\n");
    open();
    EXPECT_TRUE(w->insertAction->isChecked());
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList({"refuses focus"}));
}

TEST_F(Insert, TheKeySwitchesItAndARightPressOnStripOrBackgroundOpensTheMenu) {
    open();
    w->activateWindow();
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(w->insertsIntoFocusedWindow());

    for (QWidget *place :
         {static_cast<QWidget *>(w->titleStrip), static_cast<QWidget *>(w->background)}) {
        QTest::mousePress(place, Qt::LeftButton, {}, QPoint(200, 12));
        QTest::mouseRelease(place, Qt::LeftButton, {}, QPoint(200, 12));
        EXPECT_FALSE(w->windowMenu.isVisible());
        QTest::mousePress(place, Qt::RightButton, {}, QPoint(200, 12));
        EXPECT_TRUE(w->windowMenu.isVisible());
        w->windowMenu.hide();
    }
}

TEST_F(Insert, WhereNoPasteCanReachTheItemIsOffAndSaysWhy) {
    writeSettings("insert-into-focused-window=on\n");
    open(InsertionReach::Nowhere);
    EXPECT_FALSE(w->insertAction->isEnabled());
    EXPECT_FALSE(w->insertAction->isChecked());
    EXPECT_TRUE(w->insertAction->toolTip().contains(QStringLiteral("Wayland")));
    w->setInsertIntoFocusedWindow(true);
    clickCell(22);
    EXPECT_EQ(pastesAndFocus(api.calls), QStringList());
}

TEST_F(Insert, UnderXWaylandTheTooltipSaysItReachesX11WindowsOnly) {
    open(InsertionReach::X11WindowsOnly);
    EXPECT_TRUE(w->insertAction->isEnabled());
    EXPECT_TRUE(
        w->insertAction->toolTip().contains(QStringLiteral("solo llega a las ventanas de X11")))
        << w->insertAction->toolTip().toStdString();
}

} // namespace
