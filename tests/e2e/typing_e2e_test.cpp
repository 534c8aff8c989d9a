// Typing on native Wayland: on headless sway, whose compositor offers virtual keyboards,
// `zib --copy KEY --paste` types the text into foot, the terminal that has the focus,
// through a keymap made for it, so a character of no layout (an emoji) arrives as an "ñ"
// does; where the compositor offers none (weston), one line says so and the status is 1.
// On kwin_wayland, KDE's fake input types what the layout has, once a desktop entry of
// zib-paste grants it, into a Qt text field on Wayland, and nothing of a text it cannot type
// whole. Through the RemoteDesktop portal (python-dbusmock in its place, on the session's
// own bus, beside weston): the keysyms sent, the permission kept for the next run, and a
// refusal.

#include "waylanddesktop.h"
#include "zib_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zib::e2e {
namespace {

QString contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A row of the user's own whose code needs a keymap of its own: no layout has both.
void writeOwnRow(XSession &x) {
    const QString folder = QDir(x.directory()).filePath(QStringLiteral("home/.config/zib"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/emoticons.tsv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Cu\xc3\xb1"
               "ado feliz\t\xc3\xb1 \xf0\x9f\x98\x80 (A)\n");
}

const QString kTyped = QStringLiteral("ñ 😀 (A)");

// What zib --doctor says natively on Wayland, on the line that starts with `way`.
QString doctorLine(XSession &x, const QString &way) {
    const CommandResult r =
        x.run({QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("DISPLAY"),
               QStringLiteral(ZIB_BINARY), QStringLiteral("--doctor")});
    for (const QString &line : QString::fromUtf8(r.out).split(QLatin1Char('\n')))
        if (line.startsWith(way))
            return line.mid(way.size());
    return {};
}

const QString kFakeInputWay =
    QStringLiteral("insertion by typing (KDE's fake input, org_kde_kwin_fake_input): ");
const QString kPortalWay =
    QStringLiteral("insertion by typing (RemoteDesktop portal, GNOME and others): ");

CommandResult copyAndPaste(XSession &x, const QString &key) {
    // Natively on Wayland: no X display for zib, as in a Wayland session without XWayland.
    return x.run({QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("DISPLAY"),
                  QStringLiteral(ZIB_BINARY), QStringLiteral("--copy"), key,
                  QStringLiteral("--paste")},
                 30s);
}

TEST(WaylandTyping, SwayTypesAnyCharacterIntoTheFocusedTerminal) {
    const auto x = startWaylandDesktop({"SwayNative", Compositor::Sway, false});
    if (!x)
        return;
    writeOwnRow(*x);
    const QString received = QDir(x->directory()).filePath(QStringLiteral("received"));
    QFile(received).open(QIODevice::WriteOnly);
    x->start(QStringLiteral("foot"),
             {QStringLiteral("foot"), QStringLiteral("sh"), QStringLiteral("-c"),
              QStringLiteral("stty raw -echo && exec cat > \"$0\""), received},
             {QStringLiteral("LC_ALL=C.UTF-8")});
    ASSERT_TRUE(waitFor([&] {
        return swayMessage(*x, {QStringLiteral("-t"), QStringLiteral("get_tree")})
            .contains(QLatin1String("\"app_id\": \"foot\""));
    })) << x->diagnostics().toStdString();

    const CommandResult r = x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--copy"),
                                    QStringLiteral("Cuñado feliz"), QStringLiteral("--paste")},
                                   15s);
    EXPECT_TRUE(r.status.success()) << r.status.toString().toStdString() << r.err.constData();
    EXPECT_TRUE(waitFor([&] { return contents(received) == kTyped; }))
        << "foot passed on \"" << contents(received).toStdString() << '"';
    // The copy is made as well, and typing left the clipboard alone.
    EXPECT_EQ(QString::fromUtf8(x->run({QStringLiteral("wl-paste"), QStringLiteral("-n")}).out),
              kTyped);
}

TEST(WaylandTyping, WhereTheCompositorOffersNoKeyboardOneLineSaysSo) {
    const auto x = startWaylandDesktop({"WestonNative", Compositor::Weston, false});
    if (!x)
        return;
    const CommandResult r = x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--copy"),
                                    QStringLiteral("ASAP"), QStringLiteral("--paste")},
                                   15s);
    EXPECT_EQ(r.status.code, 1) << r.status.toString().toStdString();
    EXPECT_TRUE(r.err.startsWith("zib: nothing typed: the compositor offers no virtual keyboard "
                                 "(zwp_virtual_keyboard_v1) nor KDE's fake input") &&
                r.err.endsWith("no session bus to reach the desktop portal\n") &&
                r.err.count('\n') == 1)
        << r.err.constData();
}

// The desktop entry the package installs for zib-paste: KWin shows its fake input to a program
// only where an entry whose Exec is the program's path names it.
void grantFakeInput(XSession &x) {
    const QString folder =
        QDir(x.directory()).filePath(QStringLiteral("home/.local/share/applications"));
    QDir().mkpath(folder);
    QFile entry(folder + QStringLiteral("/zib-paste.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Zib\nNoDisplay=true\nExec=" +
                QFile::encodeName(QFileInfo(QStringLiteral(ZIB_PASTE)).canonicalFilePath()) +
                "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
}

TEST(WaylandTyping, KwinTypesWithFakeInputWhatTheLayoutHasAndNothingOfATextItCannot) {
    const auto x = startWaylandDesktop({"KwinXwayland", Compositor::Kwin, true});
    if (!x)
        return;
    writeOwnRow(*x);
    Process &target =
        x->start(QStringLiteral("paste_target"), {QStringLiteral(ZIB_PASTE_TARGET)},
                 {QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("LC_ALL=C.UTF-8")});
    ASSERT_TRUE(waitFor([&] { return target.output().contains("focus-in\n"); }, 30s))
        << x->diagnostics().toStdString();
    const auto lastText = [&] {
        const QList<QByteArray> lines = target.output().split('\n');
        QString text;
        for (const QByteArray &line : lines)
            if (line.startsWith("text "))
                text = QString::fromUtf8(line.mid(5));
        return text;
    };

    // Without the grant KWin hides the interface: nothing is typed.
    CommandResult r = copyAndPaste(*x, QStringLiteral("Cara de perro"));
    EXPECT_EQ(r.status.code, 1) << r.status.toString().toStdString();
    EXPECT_TRUE(r.err.contains("nor KDE's fake input to this program")) << r.err.constData();
    EXPECT_TRUE(doctorLine(*x, kFakeInputWay)
                    .startsWith(QLatin1String("not here: KWin shows it only to a program whose "
                                              "desktop entry")));

    grantFakeInput(*x);
    // KWin reads the desktop entries again once it sees their folder changed.
    ASSERT_TRUE(waitFor(
        [&] {
            return x
                ->run({QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("DISPLAY"),
                       QStringLiteral(ZIB_PASTE), QStringLiteral("--can-type")})
                .status.success();
        },
        30s))
        << x->diagnostics().toStdString();
    EXPECT_TRUE(doctorLine(*x, kFakeInputWay).startsWith(QLatin1String("works")));
    EXPECT_EQ(doctorLine(*x, kPortalWay),
              QStringLiteral("not used: the compositor's own way above comes first"));
    r = copyAndPaste(*x, QStringLiteral("Cara de perro"));
    EXPECT_TRUE(r.status.success()) << r.status.toString().toStdString() << r.err.constData();
    EXPECT_TRUE(waitFor([&] { return lastText() == QStringLiteral("(&&)"); }))
        << "the field holds \"" << lastText().toStdString() << '"';

    // KWin's layout is the default (us), which has no ñ: not a key is typed, the copy stays.
    r = copyAndPaste(*x, QStringLiteral("Cuñado feliz"));
    EXPECT_EQ(r.status.code, 1) << r.status.toString().toStdString();
    EXPECT_EQ(r.err, "zib: nothing typed: no key of the keyboard layout types \"ñ\"\n");
    r = copyAndPaste(*x, QStringLiteral("Angel 1"));
    EXPECT_TRUE(r.status.success()) << r.err.constData();
    EXPECT_TRUE(waitFor([&] { return lastText() == QStringLiteral("(&&)(A)"); }))
        << "the field holds \"" << lastText().toStdString() << '"';
}

// The portal in place of the desktop's, on the session's bus; its calls go to a log.
struct MockPortal {
    QString log;
    QStringList calls() const {
        QStringList lines = contents(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeAll(QStringLiteral("ready"));
        return lines;
    }
};

// Lines that a failure shows one under the other.
std::string shown(const QStringList &lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

std::optional<MockPortal> startMockPortal(XSession &x, const QString &answers) {
    MockPortal portal{QDir(x.directory()).filePath(QStringLiteral("portal.log"))};
    const QString parameters =
        QStringLiteral("{\"log\": \"%1\", \"answers\": [%2]}").arg(portal.log, answers);
    Process &mock = x.start(QStringLiteral("portal"),
                            {QStringLiteral("/usr/bin/python3"), QStringLiteral("-m"),
                             QStringLiteral("dbusmock"), QStringLiteral("--template"),
                             QStringLiteral(ZIB_PORTAL_MOCK), QStringLiteral("-p"), parameters});
    if (!waitFor([&] {
            return contents(portal.log) == QStringLiteral("ready\n") || !mock.isRunning();
        }) ||
        !mock.isRunning()) {
        ADD_FAILURE() << "the mocked portal did not start\n" << x.diagnostics().toStdString();
        return std::nullopt;
    }
    return portal;
}

QStringList keysymCalls(std::initializer_list<unsigned> keysyms) {
    QStringList calls;
    for (const unsigned keysym : keysyms)
        calls << QStringLiteral("keysym 0x%1 pressed").arg(keysym, 0, 16)
              << QStringLiteral("keysym 0x%1 released").arg(keysym, 0, 16);
    return calls;
}

SessionOptions withSessionBus() {
    SessionOptions options;
    options.sessionBus = true;
    return options;
}

TEST(WaylandTyping, ThePortalGetsEachCharactersKeysymAndThePermissionIsKeptForTheNextRun) {
    const auto x =
        startWaylandDesktop({"WestonNative", Compositor::Weston, false}, withSessionBus());
    if (!x)
        return;
    writeOwnRow(*x);
    const auto portal = startMockPortal(*x, {});
    ASSERT_TRUE(portal);
    const QString token =
        QDir(x->directory()).filePath(QStringLiteral("home/.local/state/zib/remote-desktop-token"));

    CommandResult r = copyAndPaste(*x, QStringLiteral("Cuñado feliz"));
    EXPECT_TRUE(r.status.success()) << r.status.toString().toStdString() << r.err.constData();
    EXPECT_EQ(shown(portal->calls()),
              shown(QStringList({QStringLiteral("CreateSession"),
                                 QStringLiteral("SelectDevices types=1 persist=2 restore="),
                                 QStringLiteral("Start answer=0")}) +
                    keysymCalls({0xf1, 0x20, 0x101f600, 0x20, 0x28, 0x41, 0x29}) +
                    QStringList{QStringLiteral("Close")}));
    EXPECT_EQ(contents(token), QStringLiteral("granted-1\n"));
    EXPECT_TRUE(
        doctorLine(*x, kPortalWay).endsWith(QLatin1String("the permission given before is kept")));
    EXPECT_EQ(QFileInfo(token).permissions() &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions());

    // The next run gives the token back, so the desktop asks the user nothing, and keeps
    // the new one.
    r = copyAndPaste(*x, QStringLiteral("Angel 1"));
    EXPECT_TRUE(r.status.success()) << r.err.constData();
    const QStringList second =
        portal->calls().mid(portal->calls().indexOf(QStringLiteral("Close")) + 1);
    EXPECT_EQ(
        shown(second),
        shown(QStringList({QStringLiteral("CreateSession"),
                           QStringLiteral("SelectDevices types=1 persist=2 restore=granted-1"),
                           QStringLiteral("Start answer=0")}) +
              keysymCalls({0x28, 0x41, 0x29}) + QStringList{QStringLiteral("Close")}));
    EXPECT_EQ(contents(token), QStringLiteral("granted-2\n"));
}

TEST(WaylandTyping, APortalRequestTheUserDeclinesOrTheDesktopRefusesTypesNothingAndSaysWhy) {
    const auto x =
        startWaylandDesktop({"WestonNative", Compositor::Weston, false}, withSessionBus());
    if (!x)
        return;
    const auto portal = startMockPortal(*x, QStringLiteral("1, 2"));
    ASSERT_TRUE(portal);
    const struct {
        const char *why;
    } cases[] = {
        {"zib: nothing typed: typing was not allowed: the desktop's request to use the keyboard "
         "was declined\n"},
        {"zib: nothing typed: the desktop portal refused to use the keyboard\n"},
    };
    for (const auto &c : cases) {
        const CommandResult r = copyAndPaste(*x, QStringLiteral("Angel 1"));
        EXPECT_EQ(r.status.code, 1) << r.status.toString().toStdString();
        EXPECT_EQ(r.err, c.why);
    }
    EXPECT_EQ(shown(portal->calls()),
              shown({QStringLiteral("CreateSession"),
                     QStringLiteral("SelectDevices types=1 persist=2 restore="),
                     QStringLiteral("Start answer=1"), QStringLiteral("Close"),
                     QStringLiteral("CreateSession"),
                     QStringLiteral("SelectDevices types=1 persist=2 restore="),
                     QStringLiteral("Start answer=2"), QStringLiteral("Close")}));
    EXPECT_FALSE(QFileInfo::exists(
        QDir(x->directory())
            .filePath(QStringLiteral("home/.local/state/zib/remote-desktop-token"))));
    // What was copied stays for the user to paste.
    EXPECT_EQ(QString::fromUtf8(x->run({QStringLiteral("wl-paste"), QStringLiteral("-n")}).out),
              QStringLiteral("(A)"));
}

} // namespace
} // namespace zib::e2e
