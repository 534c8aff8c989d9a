// Pasting into the window that has the focus, driven from this test on a private desktop:
// a Qt text field and xterm receive each text, in order, with the focus left where it was,
// also when they stall in the middle of a burst; the selection a paste used holds again
// what it held; held modifiers neither spoil the paste nor stay released; and nothing is
// sent when no other program's window has the focus.

#include "paste/paste.h"
#include "paste/selection.h"
#include "paste_targets.h"
#include "xcbutil/xcb.h"
#include "xsession.h"
#include "zib_app.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

namespace zib::e2e {
namespace {

using zib::paste::PasteKeys;
using zib::paste::Result;

// Texts as the window copies them: emoticon codes, an acronym, meanings with accents.
const QStringList kTexts{QStringLiteral("(A)"), QStringLiteral("(_8-(|)"), QStringLiteral("ASAP"),
                         QStringLiteral("Fin de la discusión"), QStringLiteral("¿En serio?")};

class Paste : public SessionTest {
protected:
    Result paste(const QString &text, std::vector<std::uint32_t> ownWindows = {},
                 const std::string &ownClass = "zib") {
        const std::string display = x->display().toStdString();
        Result result = zib::paste::pasteIntoFocusedWindow(
            {text.toStdString(), display, std::move(ownWindows), ownClass});
        zib::paste::giveBackInBackground(display, result.selection, result.previous);
        return result;
    }

    // Whether the server has the key of keysym down, as a second client sees it.
    bool keyDown(KeySym keysym) {
        Display *display = XOpenDisplay(x->display().toLocal8Bit().constData());
        if (!display)
            return false;
        char keys[32];
        XQueryKeymap(display, keys);
        const KeyCode key = XKeysymToKeycode(display, keysym);
        XCloseDisplay(display);
        return key && (keys[key / 8] & (1 << (key % 8)));
    }
};

TEST_F(Paste, TextsArriveInTheFocusedFieldInOrderAndTheFocusStaysThere) {
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    QString expected;
    for (const QString &text : kTexts) {
        x->setClipboard(text);
        const Result result = paste(text);
        ASSERT_EQ(result.outcome, Result::Pasted) << result.message;
        EXPECT_EQ(result.keys, PasteKeys::ControlV);
        EXPECT_EQ(result.targetClass, "paste-target");
        expected += text;
        ASSERT_TRUE(waitFor([&] { return field.text() == expected; }))
            << "field holds " << field.text().toStdString() << ", expected "
            << expected.toStdString();
        EXPECT_EQ(x->focusedWindow(), field.window());
    }
    EXPECT_FALSE(field.lostFocus());
    EXPECT_TRUE(clipboardBecomes(*x, kTexts.last()));
}

TEST_F(Paste, XtermGetsTheTextThroughShiftInsertAndPrimary) {
    if (const QString why = TerminalWindow::whyNoneCanRun(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TerminalWindow terminal(*x, QStringLiteral("terminal"));
    ASSERT_TRUE(x->activate(terminal.window()));
    QString expected;
    for (const QString &text : {kTexts[1], kTexts[3]}) {
        x->setClipboard(text);
        const Result result = paste(text);
        ASSERT_EQ(result.outcome, Result::Pasted) << result.message;
        EXPECT_EQ(result.keys, PasteKeys::ShiftInsert);
        expected += text;
        ASSERT_TRUE(waitFor([&] { return terminal.received() == expected; }))
            << "cat got \"" << terminal.received().toStdString() << "\", expected \""
            << expected.toStdString() << '"';
        EXPECT_EQ(x->focusedWindow(), terminal.window());
    }
    EXPECT_TRUE(clipboardBecomes(*x, kTexts[3]));
}

TEST_F(Paste, ModifiersTheUserHoldsAreLetGoForThePasteAndHeldAgainAfter) {
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    x->setClipboard(kTexts[0]);
    QString expected;
    for (const char *modifier : {"shift", "alt", "super"}) {
        SCOPED_TRACE(modifier);
        x->runChecked(
            {QStringLiteral("xdotool"), QStringLiteral("keydown"), QString::fromLatin1(modifier)});
        const Result result = paste(kTexts[0]);
        ASSERT_EQ(result.outcome, Result::Pasted) << result.message;
        expected += kTexts[0];
        EXPECT_TRUE(waitFor([&] { return field.text() == expected; }))
            << "field holds " << field.text().toStdString();
        const KeySym held = std::string(modifier) == "shift" ? XK_Shift_L
                            : std::string(modifier) == "alt" ? XK_Alt_L
                                                             : XK_Super_L;
        EXPECT_TRUE(keyDown(held)) << "the paste left the key released";
        x->runChecked(
            {QStringLiteral("xdotool"), QStringLiteral("keyup"), QString::fromLatin1(modifier)});
        EXPECT_TRUE(waitFor([&] { return !keyDown(held); }));
    }
}

TEST_F(Paste, NothingIsSentWhenNoOtherProgramsWindowHasTheFocus) {
    const Result alone = paste(kTexts[0]);
    EXPECT_EQ(alone.outcome, Result::NoTarget)
        << "no window at all, yet pasted into " << alone.targetClass;

    TextFieldWindow own(*x, QStringLiteral("own window"), QStringLiteral("zib"));
    TextFieldWindow other(*x, QStringLiteral("own by id"));
    struct Case {
        const char *what;
        const TextFieldWindow &window;
        std::vector<std::uint32_t> ownWindows;
    };
    const Case cases[] = {
        {"the caller's class", own, {}},
        {"the caller's window", other, {std::uint32_t(other.window())}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(x->activate(c.window.window()));
        x->setClipboard(kTexts[0]);
        const Result result = paste(kTexts[0], c.ownWindows);
        EXPECT_EQ(result.outcome, Result::NoTarget);
        EXPECT_FALSE(result.message.empty());
        // A key typed after the paste arrives alone: the paste sent nothing before it.
        x->pressKeys({QStringLiteral("x")});
        EXPECT_TRUE(waitFor([&] { return !c.window.text().isEmpty(); }));
        EXPECT_EQ(c.window.text(), QStringLiteral("x"));
    }
}

// The server's time now, from the property change it reports on `window`.
xcb_timestamp_t serverTime(xcb_connection_t *x, xcb_window_t window) {
    const xcb_atom_t clock = xcbutil::internAtom(x, "_ZIB_TEST_CLOCK");
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, clock, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(x);
    while (auto event = xcbutil::own(xcb_wait_for_event(x)))
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t *>(event.get())->time;
    return XCB_CURRENT_TIME;
}

// A paste's selection, let go, keeps the time it was taken at: what was read before it is
// given back at its owner's time, and that owner, whose clock is its last event, can take
// the selection back later.
TEST_F(Paste, ASelectionLetGoCanBeTakenAgainAtTheTimeItWasTaken) {
    const xcbutil::Connection connection(
        xcb_connect(x->display().toLocal8Bit().constData(), nullptr));
    ASSERT_FALSE(xcb_connection_has_error(connection.get()));
    xcb_connection_t *c = connection.get();
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x->root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clipboard = xcbutil::internAtom(c, "CLIPBOARD");
    const xcb_timestamp_t taken = serverTime(c, window);
    {
        zib::paste::SelectionServer paste(c, clipboard);
        ASSERT_TRUE(paste.offerText("(A)", taken));
        // The clock moves on while the paste is read.
        ASSERT_TRUE(waitFor([&] { return serverTime(c, window) > taken; }));
    }
    xcb_set_selection_owner(c, window, clipboard, taken);
    const auto owner = xcbutil::own(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->owner, window) << "the selection could not be taken at its time again";
}

class PasteCommand : public Paste {
protected:
    CommandResult zib(const QStringList &arguments) {
        return x->run(QStringList{QStringLiteral(ZIB_BINARY)} + arguments, 15s);
    }

    // Runs `zib --copy KEY --paste` for each key, one after the other as a script would, in
    // the background; the file it returns gets each one's exit status on a line.
    QString pasteInBackground(const QStringList &keys) {
        const QString statuses = QDir(x->directory()).filePath(QStringLiteral("statuses"));
        QString script;
        for (int i = 0; i < keys.size(); ++i)
            script += QStringLiteral("\"$0\" --copy \"$%1\" --paste 2>>\"$0.err\"; "
                                     "echo $? >> \"%2\"; ")
                          .arg(i + 1)
                          .arg(statuses);
        x->start(QStringLiteral("burst"), QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                                      script, QStringLiteral(ZIB_BINARY)} +
                                              keys);
        return statuses;
    }

    static QString contents(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Stalled as a busy main loop stalls it: the keys wait in its queue until it runs again.
class Stall {
public:
    explicit Stall(pid_t pid) : m_pid(pid) { kill(m_pid, SIGSTOP); }
    ~Stall() { resume(); }
    void resume() {
        if (m_pid > 0)
            kill(m_pid, SIGCONT);
        m_pid = -1;
    }

private:
    pid_t m_pid;
};

TEST_F(PasteCommand, AStalledFieldGetsEachTextOfABurstOnceInOrder) {
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    Stall stall(field.pid());
    const QString statuses = pasteInBackground(
        {QStringLiteral("Sonrisa"), QStringLiteral("Sorpresa"), QStringLiteral("Guiño")});
    std::this_thread::sleep_for(1500ms); // the stall itself, while the first paste waits
    stall.resume();
    EXPECT_TRUE(waitFor([&] { return contents(statuses).count('\n') == 3; }, 20s))
        << contents(statuses).toStdString() << x->diagnostics().toStdString();
    EXPECT_EQ(contents(statuses), QStringLiteral("0\n0\n0\n"));
    EXPECT_TRUE(waitFor([&] { return field.text() == QStringLiteral(":-):-O;-)"); }))
        << "field holds " << field.text().toStdString();
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral(";-)")));
}

TEST_F(PasteCommand, XtermStalledForSecondsGetsTheTextAndPrimaryIsGivenBack) {
    if (const QString why = TerminalWindow::whyNoneCanRun(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TerminalWindow terminal(*x, QStringLiteral("terminal"));
    ASSERT_TRUE(x->activate(terminal.window()));
    // The user's own PRIMARY, of a type that is no plain text.
    const QByteArray own = "<b>mío</b>";
    {
        // Written before xclip starts, which reads it at once.
        QFile file(QDir(x->directory()).filePath(QStringLiteral("own")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(own);
    }
    x->start(QStringLiteral("primary"),
             {QStringLiteral("xclip"), QStringLiteral("-quiet"), QStringLiteral("-selection"),
              QStringLiteral("primary"), QStringLiteral("-t"), QStringLiteral("text/html"),
              QStringLiteral("-i"), QDir(x->directory()).filePath(QStringLiteral("own"))});
    const auto primaryAs = [&](const char *type) {
        return x
            ->run({QStringLiteral("xclip"), QStringLiteral("-o"), QStringLiteral("-selection"),
                   QStringLiteral("primary"), QStringLiteral("-t"), QString::fromLatin1(type)})
            .out;
    };
    ASSERT_TRUE(waitFor([&] { return primaryAs("text/html") == own; }));

    Stall stall(terminal.pid());
    const QString statuses = pasteInBackground({QStringLiteral("Sorpresa")});
    std::this_thread::sleep_for(3s);
    stall.resume();
    EXPECT_TRUE(waitFor([&] { return contents(statuses) == QStringLiteral("0\n"); }, 10s))
        << contents(statuses).toStdString()
        << contents(statuses + QStringLiteral(".err")).toStdString();
    EXPECT_TRUE(waitFor([&] { return terminal.received() == QStringLiteral(":-O"); }))
        << "cat got \"" << terminal.received().toStdString() << '"';
    EXPECT_TRUE(waitFor([&] { return primaryAs("text/html") == own; }))
        << "PRIMARY holds " << primaryAs("text/html").constData();
    EXPECT_TRUE(primaryAs("TARGETS").contains("text/html")) << primaryAs("TARGETS").constData();
}

TEST_F(PasteCommand, AFieldThatNeverReadsTheTextIsNamedStatusOne) {
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    Stall stall(field.pid());
    const CommandResult r =
        zib({QStringLiteral("--copy"), QStringLiteral("Sonrisa"), QStringLiteral("--paste")});
    EXPECT_EQ(r.status.code, 1) << r.status.toString().toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
    EXPECT_TRUE(r.err.contains("paste-target did not read the text")) << r.err.constData();
}

TEST_F(PasteCommand, CopiesThenPastesIntoTheFocusedWindowInEitherOrder) {
    TextFieldWindow field(*x, QStringLiteral("chat"));
    ASSERT_TRUE(x->activate(field.window()));
    const struct {
        QStringList arguments;
        QString text;
    } runs[] = {
        {{QStringLiteral("--paste"), QStringLiteral("--copy"), QStringLiteral("EOD")},
         QStringLiteral("Fin de la discusión")},
        {{QStringLiteral("--copy"), QStringLiteral("Corazon"), QStringLiteral("--paste")},
         QStringLiteral("(L)")},
    };
    QString expected;
    for (const auto &run : runs) {
        const CommandResult r = zib(run.arguments);
        EXPECT_TRUE(r.status.success()) << r.status.toString().toStdString() << r.err.constData();
        expected += run.text;
        EXPECT_TRUE(waitFor([&] { return field.text() == expected; }))
            << "field holds " << field.text().toStdString();
    }
    EXPECT_EQ(x->focusedWindow(), field.window());
    EXPECT_FALSE(field.lostFocus());
    EXPECT_TRUE(clipboardBecomes(*x, runs[1].text));
}

TEST_F(PasteCommand, WhereNothingCanBePastedOneLineAndStatusOneTheCopyStillMade) {
    TextFieldWindow own(*x, QStringLiteral("own window"), QStringLiteral("zib"));
    ASSERT_TRUE(x->activate(own.window()));
    const CommandResult r =
        zib({QStringLiteral("--copy"), QStringLiteral("ASAP"), QStringLiteral("--paste")});
    EXPECT_EQ(r.status.code, 1) << r.status.toString().toStdString();
    EXPECT_TRUE(r.err.startsWith("zib: nothing pasted: ")) << r.err.constData();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("Lo antes posible")));
    x->pressKeys({QStringLiteral("x")});
    EXPECT_TRUE(waitFor([&] { return !own.text().isEmpty(); }));
    EXPECT_EQ(own.text(), QStringLiteral("x"));

    // A Wayland session without X11.
    const CommandResult wayland =
        x->run({QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("DISPLAY"),
                QStringLiteral("WAYLAND_DISPLAY=wayland-zib-test"), QStringLiteral(ZIB_BINARY),
                QStringLiteral("--copy"), QStringLiteral("ASAP"), QStringLiteral("--paste")},
               15s);
    EXPECT_EQ(wayland.status.code, 1) << wayland.status.toString().toStdString();
    EXPECT_EQ(wayland.err.count('\n'), 1) << wayland.err.constData();
}

} // namespace
} // namespace zib::e2e
