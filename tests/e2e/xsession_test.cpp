// The harness checked against small X programs, so that a failure of the
// program's own tests is not a failure of the harness.

#include "xsession.h"

#include "programs.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace zib::e2e {
namespace {

// Alive means running: a killed process that its new parent has not reaped yet counts as ended.
bool alive(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

const SessionOptions kBare{false, false};
const SessionOptions kWindowManagerOnly{true, false};

struct DesktopCase {
    const char *name;
    bool windowManager;
    bool tray;
};

void PrintTo(const DesktopCase &c, std::ostream *os) {
    *os << c.name;
}

class DesktopTest : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopTest, StartsWhatWasAskedForAndNothingElse) {
    SessionOptions options;
    options.windowManager = GetParam().windowManager;
    options.tray = GetParam().tray;
    XSession x(options);

    const auto screen = x.windowInfo(x.root());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->geometry, QRect(0, 0, 1024, 768));
    EXPECT_EQ(x.windowProperty(x.root(), QStringLiteral("_NET_SUPPORTING_WM_CHECK")).has_value(),
              options.windowManager);
    EXPECT_EQ(x.selectionOwner(QStringLiteral("_NET_SYSTEM_TRAY_S0")) != 0, options.tray);
}

INSTANTIATE_TEST_SUITE_P(Combinations, DesktopTest,
                         ::testing::Values(DesktopCase{"Full", true, true},
                                           DesktopCase{"Bare", false, false},
                                           DesktopCase{"WindowManagerOnly", true, false},
                                           DesktopCase{"TrayOnly", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(XSessionTest, TwoSessionsGetTwoDisplays) {
    XSession a(kBare);
    XSession b(kBare);
    EXPECT_NE(a.display(), b.display());
}

TEST(XSessionTest, ReadsGeometryAndPixelsOfAWindow) {
    XSession x(kBare); // no window manager: the window stands where it asks
    x.start(QStringLiteral("xlogo"),
            {QStringLiteral("xlogo"), QStringLiteral("-geometry"), QStringLiteral("120x80+40+50"),
             QStringLiteral("-bg"), QStringLiteral("#ff0000"), QStringLiteral("-fg"),
             QStringLiteral("#00ff00")});
    std::vector<WindowId> found;
    ASSERT_TRUE(waitFor([&] {
        found = x.searchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                                 QStringLiteral("^xlogo$")});
        return found.size() == 1;
    })) << x.diagnostics().toStdString();
    const WindowId logo = found.front();

    const auto info = x.windowInfo(logo);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->viewable);
    EXPECT_FALSE(info->overrideRedirect);
    EXPECT_EQ(info->borderWidth, 1) << "the X toolkit's default border";
    EXPECT_EQ(info->outer(), QRect(40, 50, 122, 82));
    EXPECT_EQ(info->geometry, QRect(41, 51, 120, 80));
    EXPECT_EQ(x.topLevelAncestor(logo), logo);
    EXPECT_EQ(x.property(logo, QStringLiteral("WM_CLASS")), QStringLiteral("\"xlogo\", \"XLogo\""));
    EXPECT_FALSE(x.property(logo, QStringLiteral("_NET_WM_STATE")));

    const QImage shot = x.screenshot(logo);
    ASSERT_EQ(shot.size(), QSize(120, 80));
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 0, 0));
    int green = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int xx = 0; xx < shot.width(); ++xx)
            green += shot.pixel(xx, y) == qRgb(0, 255, 0);
    EXPECT_GT(green, 200);

    const QImage screen = x.screenshot();
    ASSERT_EQ(screen.size(), QSize(1024, 768));
    EXPECT_EQ(screen.copy(info->geometry), shot);
}

TEST(XSessionTest, WindowManagerFramesAndStatesAWindow) {
    XSession x(kWindowManagerOnly);
    x.start(QStringLiteral("xlogo"), {QStringLiteral("xlogo")});
    std::vector<WindowId> found;
    ASSERT_TRUE(waitFor([&] {
        found = x.searchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                                 QStringLiteral("^xlogo$")});
        return found.size() == 1 &&
               x.cardinalsProperty(found.front(), QStringLiteral("_NET_FRAME_EXTENTS"));
    })) << x.diagnostics().toStdString();
    const WindowId logo = found.front();

    const WindowId frame = x.topLevelAncestor(logo);
    EXPECT_NE(frame, logo);
    const auto extents = x.cardinalsProperty(logo, QStringLiteral("_NET_FRAME_EXTENTS"));
    ASSERT_TRUE(extents);
    ASSERT_EQ(extents->size(), 4u);
    const auto inner = x.windowInfo(logo);
    const auto outer = x.windowInfo(frame);
    ASSERT_TRUE(inner && outer);
    // left, right, top, bottom
    EXPECT_EQ(
        outer->geometry.adjusted((*extents)[0], (*extents)[2], -(*extents)[1], -(*extents)[3]),
        inner->geometry);
    EXPECT_GT((*extents)[2], 0) << "openbox gives a plain window a title bar";

    // The state list is empty but present once openbox manages the window.
    EXPECT_EQ(x.atomsProperty(logo, QStringLiteral("_NET_WM_STATE")), QStringList{});
    EXPECT_TRUE(waitFor([&] { return x.focusedWindow() == logo; }));
}

TEST(XSessionTest, ClickEndsAProgramAndItsExitStatusIsSeen) {
    XSession x(kWindowManagerOnly);
    Process &message =
        x.start(QStringLiteral("xmessage"), {QStringLiteral("xmessage"), QStringLiteral("-buttons"),
                                             QStringLiteral("okay:3"), QStringLiteral("hello")});
    std::vector<WindowId> found;
    ASSERT_TRUE(waitFor([&] {
        found = x.searchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                                 QStringLiteral("^xmessage$")});
        return found.size() == 1;
    })) << x.diagnostics().toStdString();
    const WindowId window = found.front();
    EXPECT_TRUE(message.isRunning());

    // xmessage: a form holding the text and, below it, the button.
    const auto form = x.childrenOf(window);
    ASSERT_EQ(form.size(), 1u);
    std::optional<QRect> button;
    for (WindowId child : x.childrenOf(form.front())) {
        const auto info = x.windowInfo(child);
        ASSERT_TRUE(info);
        if (!button || info->geometry.top() > button->top())
            button = info->geometry;
    }
    ASSERT_TRUE(button);
    const QPoint origin = x.windowInfo(window)->geometry.topLeft();
    x.click(window, button->center() - origin);

    const auto status = message.waitForExit(10s);
    ASSERT_TRUE(status) << x.diagnostics().toStdString();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 3);
}

TEST(XSessionTest, ClipboardIsSetAndReadByAnotherClient) {
    XSession x(kBare);
    EXPECT_FALSE(x.clipboard()) << "a new display has an empty clipboard";
    x.setClipboard(QStringLiteral("primera"));
    EXPECT_EQ(x.clipboard(), QStringLiteral("primera"));
    x.setClipboard(QStringLiteral("(&&) Papá Noel *<:-)"));
    EXPECT_EQ(x.clipboard(), QStringLiteral("(&&) Papá Noel *<:-)"));
}

TEST(XSessionTest, RunReportsStatusAndOutputAndTimesOut) {
    XSession x(kBare);
    const CommandResult r = x.run({QStringLiteral("sh"), QStringLiteral("-c"),
                                   QStringLiteral("echo \"$DISPLAY\"; cat; echo oops >&2; exit 4")},
                                  10s, "from stdin\n");
    EXPECT_EQ(r.status.code, 4);
    EXPECT_EQ(r.out, (x.display() + QStringLiteral("\nfrom stdin\n")).toUtf8());
    EXPECT_EQ(r.err, "oops\n");

    const QString home = x.directory() + QStringLiteral("/home");
    EXPECT_NE(home, QDir::homePath());
    EXPECT_EQ(QString::fromUtf8(x.runChecked(
                  {QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("find \"$HOME\" \"$XDG_RUNTIME_DIR\" -mindepth 1 | wc -l; "
                                  "stat -c %a \"$XDG_RUNTIME_DIR\"; echo \"$HOME\"")})),
              QStringLiteral("0\n700\n") + home + QLatin1Char('\n'));

    EXPECT_THROW(x.run({QStringLiteral("sleep"), QStringLiteral("30")}, 200ms), std::runtime_error);
}

// The message a failed start throws, or "" when the program starts.
std::string startError(const QStringList &argv, const QStringList &environment = {}) {
    try {
        requireProgram(argv.first(), environment);
        return {};
    } catch (const std::runtime_error &e) {
        return e.what();
    }
}

TEST(XSessionTest, StartsOnlyListedProgramsAndNamesThePackageOfAMissingOne) {
    struct Case {
        QStringList argv;
        QStringList environment;
        std::string error; // a part of the message; empty: starts
    };
    const Case cases[] = {
        {{QStringLiteral("sh")}, {}, ""},
        {{QStringLiteral(ZIB_BINARY)}, {}, ""},
        {{QStringLiteral("no-such-program-e2e")}, {}, "not listed in scripts/packages.txt"},
        {{QStringLiteral("xlogo")},
         {QStringLiteral("PATH=/nonexistent")},
         "xlogo is missing: install the Debian package x11-apps"},
        {{QStringLiteral("/nonexistent/zib")}, {}, "/nonexistent/zib is not an executable"},
    };
    for (const Case &c : cases) {
        const std::string error = startError(c.argv, c.environment);
        if (c.error.empty())
            EXPECT_EQ(error, "") << c.argv.first().toStdString();
        else
            EXPECT_NE(error.find(c.error), std::string::npos)
                << c.argv.first().toStdString() << ": " << error;
    }

    // The session refuses the same way, before anything is started.
    XSession x(kBare);
    try {
        x.start(QStringLiteral("missing"), {QStringLiteral("no-such-program-e2e")});
        ADD_FAILURE() << "an unlisted program started";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("not listed"), std::string::npos) << e.what();
    }
}

// scripts/test installs the packages of these groups: each program they list must then be
// there, or the table names a package that does not hold it.
TEST(XSessionTest, EveryProgramTheTestsMayStartIsInstalled) {
    const QStringList programs = programsIn({QStringLiteral("build"), QStringLiteral("desktop"),
                                             QStringLiteral("test"), QStringLiteral("base")});
    EXPECT_TRUE(programs.contains(QStringLiteral("Xvfb")));
    for (const QString &program : programs)
        EXPECT_EQ(startError({program}), "") << program.toStdString();
}

TEST(XSessionTest, EndsEveryProcessItStartedEvenWhenATestThrows) {
    std::vector<pid_t> pids;
    try {
        XSession x;
        for (const auto &name : {"Xvfb", "openbox", "trayer"})
            pids.push_back(x.desktopProcess(QString::fromLatin1(name))->pid());
        // A program that leaves a child of its own behind.
        Process &parent =
            x.start(QStringLiteral("forker"),
                    {QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("sleep 300 & echo $! > child.pid; exec sleep 300")});
        pids.push_back(parent.pid());
        const QString pidFile = x.directory() + QStringLiteral("/home/child.pid");
        QByteArray child;
        ASSERT_TRUE(waitFor([&] {
            QFile f(pidFile);
            child = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            return child.endsWith('\n');
        }));
        pids.push_back(child.trimmed().toInt());
        for (pid_t pid : pids)
            ASSERT_TRUE(alive(pid)) << pid;
        throw std::runtime_error("a failing test");
    } catch (const std::runtime_error &) {
    }
    ASSERT_EQ(pids.size(), 5u);
    for (pid_t pid : pids)
        EXPECT_TRUE(waitFor([&] { return !alive(pid); }, 5s)) << "still running: " << pid;
}

} // namespace
} // namespace zib::e2e
