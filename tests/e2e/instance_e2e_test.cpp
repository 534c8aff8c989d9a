// One zib per user and display, seen from outside: a second zib, `zib --show` and
// `zib --toggle` hand their request to the running one and end with 0; the channel they use
// obeys nothing but its requests, and a crashed zib's socket is taken over, not obeyed.

#include "xsession.h"
#include "zib_app.h"

#include "instance/place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zib::e2e {
namespace {

// The centre of the "On Top" box's indicator square.
constexpr QPoint kOnTopIndicator = clientToWindow(QPoint(289, 104));
const QString kAbove = QStringLiteral("_NET_WM_STATE_ABOVE");

// The first picture of the palette, in window coordinates, and what a click on it copies.
constexpr QPoint kFirstPicture = clientToWindow(QPoint(7 + 5 + 9, 122 + 5 + 9));
const QString kFirstPictureCode = QStringLiteral(":-)");

// A connected client socket, blocking; -1 when nobody listens.
int connectTo(const QString &socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socket);
    if (fd < 0 || size_t(path.size()) >= sizeof address.sun_path) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends what it can of bytes; false once the other side has gone.
bool sendAll(int fd, const QByteArray &bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Sends bytes on the socket as any program of the user could, closes its side, and returns
// what the server wrote before it closed; nullopt when nobody listens.
std::optional<QByteArray> sendRaw(const QString &socket, const QByteArray &bytes) {
    const int fd = connectTo(socket);
    if (fd < 0)
        return std::nullopt;
    sendAll(fd, bytes); // the server may close on a long line before it has read all of it
    ::shutdown(fd, SHUT_WR);
    QByteArray reply;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        char buffer[64];
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        reply.append(buffer, int(n));
    }
    ::close(fd);
    return reply;
}

class OneInstance : public SessionTest {
protected:
    QString socket() const {
        const QByteArray runtime = QFile::encodeName(x->directory() + QStringLiteral("/runtime"));
        return QFile::decodeName(QByteArray::fromStdString(
            zib::instance::placeFor(runtime.toStdString(), x->display().toStdString()).socket));
    }

    // Starts zib and waits until its startup has ended: on top, "(A)" copied, no icon.
    void launchAndSettle() {
        launch();
        ASSERT_TRUE(waitFor([&] { return onTop() && trayIcons(*x, *zib).empty(); }));
        ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
    }

    // Runs a second zib to its end.
    CommandResult second(const QStringList &arguments) {
        return x->run(QStringList{QStringLiteral(ZIB_BINARY)} + arguments, 15s);
    }

    bool viewable() {
        const auto info = x->windowInfo(window);
        return info && info->viewable;
    }
    bool onTop() {
        const auto states = x->atomsProperty(window, QStringLiteral("_NET_WM_STATE"));
        return states && states->contains(kAbove);
    }
    std::optional<QPoint> place() {
        const auto info = x->windowInfo(window);
        return info ? std::optional<QPoint>(info->geometry.topLeft()) : std::nullopt;
    }
    bool inTray() { return !viewable() && trayIcons(*x, *zib).size() == 1; }
    bool restored() { return viewable() && onTop() && trayIcons(*x, *zib).empty(); }
    bool onTopChecked() {
        const QImage shot = x->screenshot(window);
        int dark = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const QRgb p = shot.pixel(kOnTopIndicator + QPoint(dx, dy));
                dark += qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
            }
        return dark > 5;
    }

    // Only the first zib has windows on the desktop: the ones a second zib might have made
    // would carry its own pid, and it has ended.
    void expectOneZib(const CommandResult &r) {
        EXPECT_TRUE(r.status.success()) << r.status.toString().toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_TRUE(zib->isRunning());
        EXPECT_LE(x->trayClients().size(), 1u);
    }
};

TEST_F(OneInstance, ToggleSendsTheWindowIntoTheTrayAndShowBringsItBackAsMostrarDoes) {
    launchAndSettle();
    const auto before = place();
    ASSERT_TRUE(before);
    // Unpinned by the user: coming back pins it and checks the box again.
    x->click(window, kOnTopIndicator);
    ASSERT_TRUE(waitFor([&] { return !onTop(); }));

    expectOneZib(second({QStringLiteral("--toggle")}));
    EXPECT_TRUE(waitFor([&] { return inTray(); })) << "viewable " << viewable();

    expectOneZib(second({QStringLiteral("--show")}));
    EXPECT_TRUE(waitFor([&] { return restored(); }));
    EXPECT_EQ(place(), before);
    EXPECT_TRUE(waitFor([&] { return onTopChecked(); })) << "\"On Top\" is not checked";
    EXPECT_TRUE(waitFor([&] { return x->focusedWindow() == window; }))
        << "focus on " << hexId(x->focusedWindow()).toStdString();

    // Shown already: --show changes nothing, a plain second zib neither.
    expectOneZib(second({QStringLiteral("--show")}));
    expectOneZib(second({}));
    EXPECT_TRUE(restored());
    EXPECT_EQ(desktopWindows(*x, *zib).size(), 1u);
}

// The window shows, unpinned by the user: a second zib and --show each pin it again and
// check the box.
TEST_F(OneInstance, ASecondZibPinsAShownWindowThatWasUnpinned) {
    launchAndSettle();
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("--show")}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        x->click(window, kOnTopIndicator);
        ASSERT_TRUE(waitFor([&] { return !onTop() && !onTopChecked(); }));
        expectOneZib(second(arguments));
        EXPECT_TRUE(waitFor([&] { return onTop(); })) << "not pinned again";
        EXPECT_TRUE(waitFor([&] { return onTopChecked(); })) << "\"On Top\" is not checked";
        EXPECT_TRUE(viewable());
    }
}

TEST_F(OneInstance, ASecondPlainZibBringsTheFirstBackFromTheTray) {
    launchAndSettle();
    expectOneZib(second({QStringLiteral("--toggle")}));
    ASSERT_TRUE(waitFor([&] { return inTray(); }));
    expectOneZib(second({}));
    EXPECT_TRUE(waitFor([&] { return restored(); }));
}

TEST_F(OneInstance, ToggleStartsZibWhenNoneRuns) {
    zib = &startZib(*x, {QStringLiteral("--toggle")});
    window = waitForMainWindow(*x, *zib);
    ASSERT_TRUE(waitFor([&] { return restored(); }));
    expectOneZib(second({QStringLiteral("--toggle")}));
    EXPECT_TRUE(waitFor([&] { return inTray(); }));
    expectOneZib(second({QStringLiteral("--toggle")}));
    EXPECT_TRUE(waitFor([&] { return restored(); }));
}

TEST_F(OneInstance, TwoStartedTogetherLeaveOne) {
    Process &a = startZib(*x);
    Process &b = startZib(*x);
    std::optional<ExitStatus> ended;
    ASSERT_TRUE(waitFor(
        [&] {
            ended = a.exitStatus();
            if (!ended)
                ended = b.exitStatus();
            return ended.has_value();
        },
        15s));
    EXPECT_TRUE(ended->success()) << ended->toString().toStdString();
    zib = a.isRunning() ? &a : &b;
    ASSERT_TRUE(zib->isRunning());
    window = waitForMainWindow(*x, *zib);
}

TEST_F(OneInstance, ARequestThatIsNoCommandChangesNothing) {
    launchAndSettle();
    expectOneZib(second({QStringLiteral("--toggle")}));
    ASSERT_TRUE(waitFor([&] { return inTray(); }));

    const struct {
        const char *what;
        QByteArray bytes;
        QByteArray reply;
    } cases[] = {
        {"another word", "quit\n", "error\n"},
        {"another case", "SHOW\n", "error\n"},
        {"more after it", "show now\n", "error\n"},
        {"a carriage return", "toggle\r\n", "error\n"},
        {"a path", "../../bin/sh\n", "error\n"},
        {"binary", QByteArray("\0\xff\n", 3), "error\n"},
        {"a long line", QByteArray(4096, 'x'), "error\n"},
        {"no newline before the end", "show", ""},
        {"nothing", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sendRaw(socket(), c.bytes), c.reply);
        EXPECT_TRUE(zib->isRunning());
        EXPECT_TRUE(inTray());
    }
    // Had any of them shown the window, this would hide it again.
    expectOneZib(second({QStringLiteral("--toggle")}));
    EXPECT_TRUE(waitFor([&] { return restored(); }));
    EXPECT_EQ(sendRaw(socket(), "toggle\n"), QByteArray("ok\n"));
    EXPECT_TRUE(waitFor([&] { return inTray(); }));
}

TEST_F(OneInstance, ACrowdOfClientsThatMisbehaveCostsNothing) {
    launchAndSettle();
    x->click(window, kFirstPicture);
    ASSERT_TRUE(clipboardBecomes(*x, kFirstPictureCode));

    // Clients that say nothing or half a line, and keep the connection open.
    std::vector<int> silent;
    for (int i = 0; i < 300; ++i) {
        const int fd = connectTo(socket());
        ASSERT_GE(fd, 0) << "client " << i << " found nobody listening";
        if (i % 2)
            sendAll(fd, "sho");
        silent.push_back(fd);
    }
    // Clients that send a megabyte, and clients that hang up before they read the answer.
    std::vector<std::thread> floods;
    for (int i = 0; i < 10; ++i)
        floods.emplace_back([path = socket()] {
            const int fd = connectTo(path);
            if (fd >= 0) {
                sendAll(fd, QByteArray(1 << 20, 'x'));
                ::close(fd);
            }
        });
    int answeredUntil = 0;
    for (; answeredUntil < 300; ++answeredUntil) {
        const int fd = connectTo(socket());
        if (fd < 0)
            break;
        sendAll(fd, "show\n");
        ::close(fd);
    }
    for (std::thread &flood : floods)
        flood.join();
    ASSERT_EQ(answeredUntil, 300) << "nobody listens any more; zib ended with "
                                  << (zib->isRunning() ? QStringLiteral("nothing yet")
                                                       : zib->exitStatus()->toString())
                                         .toStdString();

    // The silent ones are still connected, and a second zib is answered all the same.
    expectOneZib(second({QStringLiteral("--show")}));
    for (const int fd : silent)
        ::close(fd);
    ASSERT_TRUE(zib->isRunning());
    EXPECT_EQ(sendRaw(socket(), "show\n"), QByteArray("ok\n"));
    EXPECT_TRUE(waitFor([&] { return restored(); }));
    EXPECT_TRUE(clipboardBecomes(*x, kFirstPictureCode));
}

TEST_F(OneInstance, TheSocketGoesWhenZibEnds) {
    const QString kGoodbyeTitle = QStringLiteral(" Dr. Vorlund's ZIB");
    // Through the goodbye box, then by TERM.
    for (const bool byTerm : {false, true}) {
        SCOPED_TRACE(byTerm ? "TERM" : "the goodbye box");
        launchAndSettle();
        ASSERT_TRUE(QFileInfo::exists(socket()));
        if (byTerm) {
            ASSERT_EQ(::kill(zib->pid(), SIGTERM), 0);
        } else {
            x->click(window, clientToWindow(QPoint(340, 10)));
            const WindowId box = waitForWindowTitled(*x, *zib, kGoodbyeTitle);
            ASSERT_TRUE(x->activate(box));
            x->pressKeys({QStringLiteral("Return")});
        }
        ASSERT_TRUE(zib->waitForExit(10s)) << "still running";
        EXPECT_FALSE(QFileInfo::exists(socket())) << socket().toStdString();
    }
}

TEST_F(OneInstance, WithoutXdgRuntimeDirAPrivateFolderStillKeepsOneZibAndIsNamedOnce) {
    const QString temp = x->directory() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    const QStringList unset{QStringLiteral("env"), QStringLiteral("-u"),
                            QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("TMPDIR=") + temp,
                            QStringLiteral(ZIB_BINARY)};
    const passwd *user = getpwuid(geteuid());
    ASSERT_TRUE(user);
    const QString folder =
        temp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name);

    zib = &x->start(QStringLiteral("zib"), unset);
    window = waitForMainWindow(*x, *zib);
    ASSERT_TRUE(waitFor([&] { return onTop() && trayIcons(*x, *zib).empty(); }));
    EXPECT_EQ(QFileInfo(folder).permissions() &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadOwner |
                    QFile::WriteOwner | QFile::ExeOwner),
              QFile::Permissions());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(
        zib::instance::placeFor(folder.toStdString(), x->display().toStdString()).socket)));

    expectOneZib(x->run(unset + QStringList{QStringLiteral("--toggle")}, 15s));
    EXPECT_TRUE(waitFor([&] { return inTray(); }));
    const CommandResult copied =
        x->run(unset + QStringList{QStringLiteral("--copy"), QStringLiteral("0")}, 15s);
    EXPECT_TRUE(copied.status.success()) << copied.err.toStdString();
    EXPECT_TRUE(copied.err.isEmpty()) << copied.err.toStdString();
    expectOneZib(x->run(unset + QStringList{QStringLiteral("--show")}, 15s));
    EXPECT_TRUE(waitFor([&] { return restored(); }));

    const QString said = QString::fromLocal8Bit(zib->errorOutput());
    EXPECT_EQ(said.count(QStringLiteral("XDG_RUNTIME_DIR")), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(folder)) << said.toStdString();
}

TEST_F(OneInstance, ACrashedZibsSocketIsTakenOverNotObeyed) {
    launchAndSettle();
    Process *crashed = zib;
    ASSERT_EQ(::kill(crashed->pid(), SIGKILL), 0);
    ASSERT_TRUE(crashed->waitForExit(10s));
    ASSERT_TRUE(QFileInfo(socket()).exists()) << "no socket left behind";
    EXPECT_EQ(sendRaw(socket(), "show\n"), std::nullopt) << "someone still listens";

    zib = &startZib(*x, {QStringLiteral("--show")});
    window = waitForMainWindow(*x, *zib);
    ASSERT_TRUE(waitFor([&] { return restored(); }));
    EXPECT_TRUE(zib->isRunning());
    // The new zib serves the socket now.
    expectOneZib(second({QStringLiteral("--toggle")}));
    EXPECT_TRUE(waitFor([&] { return inTray(); }));
}

} // namespace
} // namespace zib::e2e
