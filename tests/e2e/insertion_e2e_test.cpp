// Insertion: with it on, zib's window never takes the keyboard focus, and a click on
// an entry copies its text and pastes it into the window the user types in. Switched by a
// key and by an item of the window's own menu, and kept for the next run.

#include "copied_picture.h"
#include "paste_targets.h"
#include "xsession.h"
#include "zib_app.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <signal.h>

namespace zib::e2e {
namespace {

// Client points: a bare part of the title strip, of the background, and the page switch.
constexpr QPoint kStrip(200, 12);
constexpr QPoint kBackground(250, 36);
constexpr QPoint kPageSwitch(220, 104);
// The lists' first rows, 13 pixels apart below a 2-pixel frame.
constexpr QPoint kEmoticonList(5, 30);
constexpr QPoint kAcronymList(5, 120);
constexpr QPoint kMeaningList(180, 120);
constexpr int kRowHeight = 13;

QPoint row(QPoint list, int visibleRow) {
    return clientToWindow(list + QPoint(40, 2 + kRowHeight * visibleRow + 6));
}

// The centre of palette cell n.
QPoint paletteCell(int n) {
    return clientToWindow(QPoint(7 + 5 + 25 * (n % 13) + 9, 122 + 5 + 25 * (n / 13) + 9));
}

class Insertion : public SessionTest {
protected:
    // WM_HINTS' input field, as xprop prints it.
    bool acceptsFocus() {
        const auto hints = x->property(window, QStringLiteral("WM_HINTS"));
        return !hints || !hints->contains(QStringLiteral("input focus: False"));
    }

    QString settingsFile() const {
        QFile file(QDir(x->directory()).filePath(QStringLiteral("home/.config/zib/settings")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Ctrl+E while the window has the focus, as startup leaves it.
    void switchOnByKey() {
        ASSERT_TRUE(x->activate(window));
        x->pressKeys({QStringLiteral("ctrl+e")});
        ASSERT_TRUE(waitFor([&] { return !acceptsFocus(); })) << statesText(*x, window);
    }

    // A right press on `at` opens the window's menu; a click on its insert item.
    void pickInsertionItem(QPoint at) {
        x->click(window, clientToWindow(at), 3);
        std::vector<WindowId> menus;
        ASSERT_TRUE(waitFor([&] { return (menus = popupWindows(*x, *zib)).size() == 1; }))
            << menus.size() << " pop-ups";
        x->click(menus.front(), QPoint(30, 12));
        ASSERT_TRUE(waitFor([&] { return popupWindows(*x, *zib).empty(); }));
    }

    // Clicks at `at` in the window and waits for the field to hold `expected`.
    ::testing::AssertionResult clickArrives(TextFieldWindow &field, QPoint at,
                                            const QString &expected) {
        x->click(window, at);
        if (!waitFor([&] { return field.text() == expected; }))
            return ::testing::AssertionFailure()
                   << "field holds \"" << field.text().toStdString() << "\", expected \""
                   << expected.toStdString() << '"';
        if (x->focusedWindow() != field.window())
            return ::testing::AssertionFailure()
                   << "the focus went to " << hexId(x->focusedWindow()).toStdString();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Insertion, ClicksOnEveryKindOfEntryArriveInTheFocusedFieldInOrder) {
    launch();
    switchOnByKey();
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));

    QString expected = QStringLiteral("0:-)");
    EXPECT_TRUE(clickArrives(field, row(kEmoticonList, 1), expected)); // "Angel 2"
    expected += QStringLiteral("(L)");
    EXPECT_TRUE(clickArrives(field, paletteCell(22), expected));
    // The page switch copies nothing and pastes nothing; a drag leaves the focus too.
    x->click(window, clientToWindow(kPageSwitch));
    const QPoint before = x->windowInfo(window)->geometry.topLeft();
    x->drag(window, clientToWindow(kStrip), clientToWindow(kStrip) + QPoint(30, 20));
    EXPECT_TRUE(waitFor([&] {
        return x->windowInfo(window)->geometry.topLeft() == before + QPoint(30, 20);
    })) << "the drag moved the window to "
        << x->windowInfo(window)->geometry.x() << "," << x->windowInfo(window)->geometry.y();
    EXPECT_EQ(x->focusedWindow(), field.window());
    expected += QStringLiteral("WFM"); // the acronym of "A mi me funciona"
    EXPECT_TRUE(clickArrives(field, row(kMeaningList, 0), expected));
    // Three rows down with the wheel: the ninth acronym, 411, shows on the sixth line.
    x->click(window, row(kAcronymList, 3), 5);
    expected += QStringLiteral("Información");
    EXPECT_TRUE(clickArrives(field, row(kAcronymList, 5), expected));

    EXPECT_FALSE(field.lostFocus());
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("Información")));
}

// Whether a zib-paste that the process started still runs: an insertion is under way.
bool insertionUnderWay(pid_t zibPid) {
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces, so read from its end.
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == zibPid &&
            line.mid(line.indexOf('(') + 1, nameEnd - line.indexOf('(') - 1) == "zib-paste")
            return true;
    }
    return false;
}

// A window a burst goes into, stalled as a busy program stalls, then read back.
class BurstTarget {
public:
    virtual ~BurstTarget() = default;
    virtual WindowId window() const = 0;
    virtual pid_t pid() const = 0;
    // Waits until the target shows `expected` (or a deadline passes) and returns what it
    // shows; called once every insertion is over.
    virtual QString received(const QString &expected) = 0;
};

// A window that shows what it has received at any time: the field, or the terminal's file.
template <typename Window, QString (Window::*show)() const>
class ReadableTarget : public BurstTarget {
public:
    ReadableTarget(XSession &x, const QString &title) : m_window(x, title) {}
    WindowId window() const override { return m_window.window(); }
    pid_t pid() const override { return m_window.pid(); }
    QString received(const QString &expected) override {
        waitFor([&] { return (m_window.*show)() == expected; }, 15s);
        return (m_window.*show)();
    }

private:
    Window m_window;
};
using QtFieldTarget = ReadableTarget<TextFieldWindow, &TextFieldWindow::text>;
using XtermTarget = ReadableTarget<TerminalWindow, &TerminalWindow::received>;

// zenity shows its text only when it ends: Return, once the last insertion is over.
class GtkEntryTarget : public BurstTarget {
public:
    explicit GtkEntryTarget(XSession &x) : m_entry(x, QStringLiteral("chat")) {}
    WindowId window() const override { return m_entry.window(); }
    pid_t pid() const override { return m_entry.pid(); }
    QString received(const QString &) override {
        return m_entry.submit().value_or(QStringLiteral("(zenity did not end)"));
    }

private:
    GtkEntryWindow m_entry;
};

struct BurstTargetRow {
    const char *name;
    std::function<QString()> whyNoneCanRun;
    std::function<std::unique_ptr<BurstTarget>(XSession &)> start;
};

void PrintTo(const BurstTargetRow &row, std::ostream *out) {
    *out << row.name;
}

class InsertionIntoABusyTarget : public Insertion,
                                 public ::testing::WithParamInterface<BurstTargetRow> {};

TEST_P(InsertionIntoABusyTarget, GetsEachClickOnceInOrder) {
    if (const QString why = GetParam().whyNoneCanRun(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    launch();
    switchOnByKey();
    const std::unique_ptr<BurstTarget> target = GetParam().start(*x);
    ASSERT_TRUE(x->activate(target->window()));
    kill(target->pid(), SIGSTOP);
    for (int visibleRow : {1, 2, 3}) // "Angel 2", "Automovil", "Avergonzado"
        x->click(window, row(kEmoticonList, visibleRow));
    std::this_thread::sleep_for(300ms); // the stall, while the first insertion waits
    kill(target->pid(), SIGCONT);
    // The clipboard gets the last text once the last insertion is over.
    ASSERT_TRUE(waitFor(
        [&] { return !insertionUnderWay(zib->pid()) && x->clipboard() == QStringLiteral(":-$"); },
        15s))
        << "the clipboard holds " << shown(x->clipboard());
    EXPECT_EQ(x->focusedWindow(), target->window());
    const QString expected = QStringLiteral("0:-)(au):-$");
    EXPECT_EQ(target->received(expected), expected);
}

const auto noReason = [] { return QString(); };
INSTANTIATE_TEST_SUITE_P(
    Targets, InsertionIntoABusyTarget,
    ::testing::Values(
        BurstTargetRow{
            "QtField", noReason,
            [](XSession &x) { return std::make_unique<QtFieldTarget>(x, QStringLiteral("chat")); }},
        BurstTargetRow{"Xterm", TerminalWindow::whyNoneCanRun,
                       [](XSession &x) {
                           return std::make_unique<XtermTarget>(x, QStringLiteral("terminal"));
                       }},
        BurstTargetRow{"GtkEntry", noReason,
                       [](XSession &x) { return std::make_unique<GtkEntryTarget>(x); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Insertion, AClickTheChatNeverReadsIsNamedAndANoteTellsTheUser) {
    launch();
    switchOnByKey();
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    kill(field.pid(), SIGSTOP);
    const std::size_t popupsBefore = popupWindows(*x, *zib).size();
    x->click(window, row(kEmoticonList, 1)); // "Angel 2"
    const bool named = waitFor(
        [&] {
            return zib->errorOutput().contains("zib: \"0:-)\" did not arrive: the window of "
                                               "paste-target did not read the text within 5 s\n");
        },
        15s);
    kill(field.pid(), SIGCONT);
    EXPECT_TRUE(named) << zib->errorOutput().constData();
    // The note (a tool tip under the window while it shows) takes no focus.
    EXPECT_TRUE(waitFor([&] { return popupWindows(*x, *zib).size() > popupsBefore; }));
    EXPECT_EQ(x->focusedWindow(), field.window());
}

// "Copiar la imagen" while a paste waits for a busy chat: the paste keeps its selection and
// its text arrives, then the picture goes on the clipboard; the picture is typed nowhere.
TEST_F(Insertion, APictureCopiedWhileAPasteWaitsComesAfterItAndIsTypedNowhere) {
    const QImage heart(QStringLiteral(ZIB_PALETTE_DIR "/22.gif"));
    ASSERT_FALSE(heart.isNull());
    const auto pastedImage = [&] {
        return x->run({QStringLiteral("xclip"), QStringLiteral("-o"), QStringLiteral("-selection"),
                       QStringLiteral("clipboard"), QStringLiteral("-t"),
                       QStringLiteral("image/png")},
                      5s);
    };
    launch();
    switchOnByKey();
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    kill(field.pid(), SIGSTOP);
    x->click(window, row(kEmoticonList, 1)); // "Angel 2", pasted once the chat reads
    x->click(window, paletteCell(22), 3);
    std::vector<WindowId> menus;
    const bool opened = waitFor([&] { return (menus = popupWindows(*x, *zib)).size() == 1; });
    if (opened) {
        const auto menu = x->windowInfo(menus.front());
        // The second of its two items.
        x->click(menus.front(), QPoint(30, menu ? menu->geometry.height() * 3 / 4 : 0));
    }
    const bool closed = waitFor([&] { return popupWindows(*x, *zib).empty(); });
    const bool pictureWaited = !pastedImage().status.success();
    kill(field.pid(), SIGCONT);
    ASSERT_TRUE(opened && closed) << menus.size() << " pop-ups";
    EXPECT_TRUE(pictureWaited) << "the picture took the clipboard from the paste under way";

    EXPECT_TRUE(waitFor([&] { return field.text() == QStringLiteral("0:-)"); }, 15s))
        << "field holds \"" << field.text().toStdString() << '"';
    ASSERT_TRUE(waitFor([&] { return pastedImage().status.success(); }))
        << "the picture never came on the clipboard";
    EXPECT_TRUE(
        pictures::isWholePixelEnlargement(QImage::fromData(pastedImage().out, "PNG"), heart));
    EXPECT_EQ(field.text(), QStringLiteral("0:-)")) << "the picture was typed";
}

TEST_F(Insertion, AClickTypesIntoXterm) {
    if (const QString why = TerminalWindow::whyNoneCanRun(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    launch();
    switchOnByKey();
    TerminalWindow terminal(*x, QStringLiteral("terminal"));
    ASSERT_TRUE(x->activate(terminal.window()));
    x->click(window, row(kEmoticonList, 1));
    EXPECT_TRUE(waitFor([&] { return terminal.received() == QStringLiteral("0:-)"); }))
        << "cat got \"" << terminal.received().toStdString() << '"';
    x->click(window, paletteCell(22));
    EXPECT_TRUE(waitFor([&] { return terminal.received() == QStringLiteral("0:-)(L)"); }))
        << "cat got \"" << terminal.received().toStdString() << '"';
    EXPECT_EQ(x->focusedWindow(), terminal.window());
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(L)")));
}

TEST_F(Insertion, TheMenuItemSwitchesItAndTheChoiceOutlivesTheRun) {
    launch();
    EXPECT_TRUE(acceptsFocus());
    pickInsertionItem(kStrip);
    EXPECT_TRUE(waitFor([&] { return !acceptsFocus(); }));
    EXPECT_TRUE(waitFor([&] { return settingsFile().contains(QStringLiteral("=on")); }))
        << settingsFile().toStdString();

    zib->stop();
    launch();
    // Started from the command line, it takes the keys whatever was kept; the item then
    // switches the mode off, so it was on.
    EXPECT_TRUE(acceptsFocus());
    pickInsertionItem(kBackground);
    EXPECT_TRUE(waitFor([&] { return acceptsFocus(); }));
    EXPECT_TRUE(waitFor([&] { return settingsFile().contains(QStringLiteral("=off")); }))
        << settingsFile().toStdString();
}

TEST_F(Insertion, OffAClickCopiesAndPastesNothing) {
    launch();
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    x->click(window, paletteCell(22));
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(L)")));
    // The click took the focus, as it always did; a key typed into the field now arrives
    // alone.
    ASSERT_TRUE(x->activate(field.window()));
    x->pressKeys({QStringLiteral("x")});
    EXPECT_TRUE(waitFor([&] { return !field.text().isEmpty(); }));
    EXPECT_EQ(field.text(), QStringLiteral("x"));
}

// A keyboard user's round with insertion on: the chat has the focus, the key bound to
// zib --toggle (or --show) brings ZIB with the focus, the arrows move, and Return types the
// entry into the chat, whose focus is back; Escape gives the focus back with nothing typed.
// Under openbox the chat gets the focus back on request and the window stays; under sway's
// XWayland, which never hands the focus over, the window goes away and sway gives it back.
class ByKeys : public Insertion, public ::testing::WithParamInterface<bool> {
protected:
    bool onSway() const { return GetParam(); }

    void SetUp() override {
        SessionOptions options;
        if (onSway()) {
            options.sway = true;
            options.windowManager = false;
            options.tray = false;
        }
        try {
            x = std::make_unique<XSession>(options);
        } catch (const std::exception &e) {
            if (!onSway())
                throw;
            const std::string reason = std::string("headless sway cannot run here: ") + e.what();
            std::cout << reason << '\n';
            GTEST_SKIP() << reason;
        }
        launch();
        switchOnByKey();
        command(QStringLiteral("--toggle")); // into the tray
        ASSERT_TRUE(waitFor([&] { return !shows(); }));
    }

    // zib run as a shortcut runs it.
    void command(const QString &option) {
        const CommandResult r = x->run({QStringLiteral(ZIB_BINARY), option});
        ASSERT_TRUE(r.status.success()) << r.err.constData();
    }
    bool shows() {
        const auto info = x->windowInfo(window);
        return info && info->viewable;
    }
    WindowId active() {
        return x->windowProperty(x->root(), QStringLiteral("_NET_ACTIVE_WINDOW")).value_or(0);
    }
    // The window has the keys as the shortcut's option brought it.
    ::testing::AssertionResult broughtBy(const QString &option) {
        command(option);
        if (!waitFor([&] { return shows() && active() == window && acceptsFocus(); }))
            return ::testing::AssertionFailure()
                   << option.toStdString() << " left the focus in " << hexId(active()).toStdString()
                   << "; the window " << (shows() ? "shows" : "does not show");
        return ::testing::AssertionSuccess();
    }
};

TEST_P(ByKeys, ReturnTypesTheEntryIntoTheChatAndEscapeGivesTheFocusBackWithNothingTyped) {
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    ASSERT_TRUE(broughtBy(QStringLiteral("--toggle")));
    x->pressKeys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(waitFor([&] { return field.text() == QStringLiteral("(au)"); }))
        << "the chat holds \"" << field.text().toStdString() << '"';
    EXPECT_TRUE(waitFor([&] { return active() == field.window(); }))
        << hexId(active()).toStdString();
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(au)"))); // "Automovil"
    EXPECT_EQ(shows(), !onSway()) << "a pick leaves the window where it is, where it can";

    ASSERT_TRUE(broughtBy(QStringLiteral("--show")));
    x->pressKeys({QStringLiteral("Up"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitFor([&] { return !shows() && active() == field.window(); }))
        << hexId(active()).toStdString();
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("0:-)"))) << "the move copied as ever";
    // A key typed now arrives right after the first text: nothing came between.
    x->pressKeys({QStringLiteral("x")});
    EXPECT_TRUE(waitFor([&] { return field.text() == QStringLiteral("(au)x"); }))
        << "the chat holds \"" << field.text().toStdString() << '"';
}

// Where the window stays after the pick: the mouse's way goes on.
class ByKeysThenByTheMouse : public ByKeys {};

TEST_P(ByKeysThenByTheMouse, AfterThePickAClickTypesIntoTheChatWhichKeepsTheFocus) {
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    ASSERT_TRUE(broughtBy(QStringLiteral("--toggle")));
    x->pressKeys({QStringLiteral("Return")}); // "Angel 1", as the list starts
    ASSERT_TRUE(waitFor([&] { return field.text() == QStringLiteral("(A)"); }))
        << "the chat holds \"" << field.text().toStdString() << '"';
    ASSERT_TRUE(waitFor([&] { return !acceptsFocus(); }));
    EXPECT_TRUE(clickArrives(field, row(kEmoticonList, 1), QStringLiteral("(A)0:-)")));
}

const auto desktopName = [](const ::testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "SwayXWayland" : "Openbox");
};
INSTANTIATE_TEST_SUITE_P(Desktops, ByKeys, ::testing::Values(false, true), desktopName);
INSTANTIATE_TEST_SUITE_P(Desktops, ByKeysThenByTheMouse, ::testing::Values(false), desktopName);

// "On Top" through every change of the mode, under window managers that handle the focus
// model differently: the window's state holds _NET_WM_STATE_ABOVE exactly while the box is
// checked.
struct WindowManagerRow {
    const char *name;
    QStringList argv;
};

class OnTopThroughTheMode : public Insertion,
                            public ::testing::WithParamInterface<WindowManagerRow> {
protected:
    void SetUp() override {
        SessionOptions options;
        options.windowManager = false;
        options.sessionBus = true; // xfwm4 reads its settings through xfconf, on the bus
        x = std::make_unique<XSession>(options);
        x->startWindowManager(QString::fromLatin1(GetParam().name), GetParam().argv);
    }

    bool above() { return hasState(*x, window, QStringLiteral("_NET_WM_STATE_ABOVE")); }

    // Switches the mode with the window's menu and waits until the window asks for the
    // focus as the mode says, and for the state the box calls for.
    void switchAndExpect(bool insertionOn, bool pinned) {
        pickInsertionItem(kStrip);
        ASSERT_TRUE(waitFor([&] { return acceptsFocus() != insertionOn; }));
        EXPECT_TRUE(waitFor([&] { return above() == pinned; }))
            << "insertion " << (insertionOn ? "on" : "off") << ", box "
            << (pinned ? "checked" : "clear") << ": " << statesText(*x, window);
        EXPECT_TRUE(hasState(*x, window, QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
            << statesText(*x, window);
    }
};

TEST_P(OnTopThroughTheMode, TheStateFollowsTheBoxAloneBeforeAndAfterEachChange) {
    launch();
    ASSERT_TRUE(waitFor([&] { return above(); })) << statesText(*x, window);
    switchAndExpect(true, true);
    switchAndExpect(false, true);
    // A click on the box clears it with insertion on or off.
    x->click(window, clientToWindow(QPoint(290, 104)));
    ASSERT_TRUE(waitFor([&] { return !above(); })) << statesText(*x, window);
    switchAndExpect(true, false);
    switchAndExpect(false, false);
    switchAndExpect(true, false);
    x->click(window, clientToWindow(QPoint(290, 104)));
    ASSERT_TRUE(waitFor([&] { return above(); })) << statesText(*x, window);
    switchAndExpect(false, true);
    // No change of the mode left a second state behind: the box's next click still clears it.
    x->click(window, clientToWindow(QPoint(290, 104)));
    EXPECT_TRUE(waitFor([&] { return !above(); })) << statesText(*x, window);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, OnTopThroughTheMode,
    ::testing::Values(
        WindowManagerRow{"openbox", {QStringLiteral("openbox"), QStringLiteral("--sm-disable")}},
        WindowManagerRow{"xfwm4", {QStringLiteral("xfwm4"), QStringLiteral("--compositor=off")}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zib::e2e
