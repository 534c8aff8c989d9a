#include "window_fixture.h"

#include "catalogs/palette.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

using namespace zib;

namespace {

QAccessibleInterface *accessible(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString accessibleName(QObject *object) {
    QAccessibleInterface *face = accessible(object);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

TEST_F(Window, EveryControlAUserCanReachHasAName) {
    const struct {
        QWidget *control;
        const char *name;
    } named[] = {
        {ui.minimiseButton, "Minimizar"},
        {ui.closeButton, "Cerrar"},
        {ui.emoticonList, "Emoticonos por nombre"},
        {ui.pageSwitch, "Acronimos"},
        {ui.onTopBox, "On Top"},
        {ui.paletteBox, "Paleta de emoticonos"},
        {ui.acronymList, "Acrónimos"},
        {ui.meaningList, "Significados"},
        {&w, "ZIB"},
    };
    for (const auto &n : named)
        EXPECT_EQ(accessibleName(n.control), QString::fromUtf8(n.name));
    // The preview is read by what it shows.
    EXPECT_EQ(accessibleName(ui.preview), ui.preview->text());
    EXPECT_EQ(accessible(ui.preview)->text(QAccessible::Description),
              QStringLiteral("Vista previa"));
    EXPECT_EQ(accessible(&w)->role(), QAccessible::Window);
}

TEST_F(Window, EachPaletteCellSaysItsCodeAndWhatItShows) {
    const struct {
        int n;
        const char *name;
    } cells[] = {{0, ":-) 🙂 cara sonriente"},
                 {21, "(^) 🎂 tarta de cumpleaños con tres velas"},
                 {30, "(&) 🐶 cara de perro"},
                 {51, ":-# 🤐 cara con la boca cerrada con cremallera"}};
    for (const auto &c : cells)
        EXPECT_EQ(accessibleName(ui.paletteCells[size_t(c.n)]), QString::fromUtf8(c.name));
    QStringList all;
    for (QAbstractButton *cell : ui.paletteCells) {
        const QString name = accessibleName(cell);
        EXPECT_GT(name.size(), 5);
        all << name;
    }
    all.removeDuplicates();
    EXPECT_EQ(all.size(), zib::kPaletteCount) << "no two cells share a name";
}

TEST_F(Shown, ClickableLabelsAreButtonsThatAReaderPresses) {
    const struct {
        QAbstractButton *label;
        const char *keys; // what the reader names for the press
    } buttons[] = {{ui.minimiseButton, "Esc"},
                   {ui.closeButton, "Ctrl+Q"},
                   {ui.pageSwitch, "Ctrl+Tab"},
                   {ui.paletteCells[21], ""}};
    for (const auto &b : buttons) {
        QAccessibleInterface *face = accessible(b.label);
        EXPECT_EQ(face->role(), QAccessible::Button) << accessibleName(b.label).toStdString();
        QAccessibleActionInterface *actions = face->actionInterface();
        ASSERT_TRUE(actions);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction())
                      .join(QLatin1Char(' ')),
                  QString::fromLatin1(b.keys));
    }
    // A press runs what a click runs, once the reader's call has returned.
    const QString press = QAccessibleActionInterface::pressAction();
    accessible(ui.paletteCells[21])->actionInterface()->doAction(press);
    accessible(ui.pageSwitch)->actionInterface()->doAction(press);
    EXPECT_EQ(ui.pageSwitch->text(), QStringLiteral("Acronimos"));
    // Qt's press shows the button down for a moment before it clicks.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ui.pageSwitch->text() == QLatin1String("Emoticons"); }));
    EXPECT_EQ(clipboardText(), QStringLiteral("(^)"));
    EXPECT_EQ(accessibleName(ui.pageSwitch), QStringLiteral("Emoticons"));
    // The new caption keeps the key the reader names, and the key still works.
    EXPECT_EQ(accessible(ui.pageSwitch)->actionInterface()->keyBindingsForAction(press),
              QStringList(QStringLiteral("Ctrl+Tab")));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(ui.pageSwitch->text(), QStringLiteral("Acronimos"));
}

TEST_F(Shown, ListEntriesSayWhatTheyCopy) {
    const struct {
        widgets::ListView *list;
        int row;
        const char *spoken;
    } entries[] = {{ui.emoticonList, 0, "Angel 1, (A) 😇"},
                   {ui.emoticonList, 87, "Vaso de martini, (D) 🍸"},
                   {ui.acronymList, 0, "!=, Diferente"},
                   {ui.meaningList, rowsOf(ui.meaningList, QStringLiteral("Diferente")).value(0),
                    "Diferente, !="}};
    for (const auto &e : entries) {
        QAccessibleInterface *item = accessible(e.list)->child(e.row);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(e.spoken));
    }
}

TEST_F(Shown, AnOpenMenuIsAmongTheApplicationsWindows) {
    QAccessibleInterface *application = accessible(qApp);
    const auto holdsMenu = [&] {
        for (int i = 0; i < application->childCount(); ++i)
            if (application->child(i)->object() == ui.trayMenu)
                return application->indexOfChild(application->child(i)) == i;
        return false;
    };
    EXPECT_FALSE(holdsMenu());
    ui.trayMenu->popup(w.geometry().center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.trayMenu));
    EXPECT_TRUE(holdsMenu());
    ui.trayMenu->hide();
    EXPECT_FALSE(holdsMenu());
}
