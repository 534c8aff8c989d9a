// The files ZIB keeps for the user, tried from outside: two ZIBs on two displays that share
// one home, files written by hand, broken files, writes killed half way, and the session's
// autostart entry as a link or edited by the user.

#include "xsession.h"
#include "zib_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <set>
#include <thread>

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

namespace zib::e2e {
namespace {

// A bare part of the window's background, where a right press opens the window's menu.
constexpr QPoint kBackground(250, 36);

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The key<TAB>text lines of a list file, each entry's time aside.
QStringList entryLines(const QByteArray &file) {
    QStringList entries;
    for (const QString &line : QString::fromUtf8(file).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        entries << line.section(QLatin1Char('\t'), 0, 1);
    }
    return entries;
}

// One zib on a desktop of its own, its configuration and state in folders it may share with
// another one.
struct Desktop {
    std::unique_ptr<XSession> x = std::make_unique<XSession>();
    Process *zib = nullptr;
    WindowId window = 0;

    // Starts zib and waits for its startup copy and the focus (check HasFatalFailure after).
    void launch(const QStringList &environment) {
        zib = &x->start(QStringLiteral("zib"), {QStringLiteral(ZIB_BINARY)}, environment);
        window = waitForMainWindow(*x, *zib);
        ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
        ASSERT_TRUE(x->activate(window)) << "the window cannot have the focus";
    }
    QString log() const { return zib ? QString::fromUtf8(zib->output()) : QString(); }
};

class UserFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_shared.isValid());
        m_environment = {QStringLiteral("XDG_CONFIG_HOME=") + m_shared.filePath("config"),
                         QStringLiteral("XDG_STATE_HOME=") + m_shared.filePath("state")};
    }
    void TearDown() override {
        for (Desktop *desktop : {&m_first, &m_second})
            endSession(desktop->x.get(), HasFailure());
    }
    QString favorites() const { return m_shared.filePath("config/zib/favorites.tsv"); }
    QString recent() const { return m_shared.filePath("state/zib/recent.tsv"); }
    QString listed(const QString &which) {
        const CommandResult run =
            m_first.x->run({QStringLiteral("env"), m_environment[0], m_environment[1],
                            QStringLiteral(ZIB_BINARY), QStringLiteral("--list"), which});
        return QString::fromUtf8(run.out);
    }

    QTemporaryDir m_shared;
    QStringList m_environment;
    Desktop m_first, m_second;
};

// Both windows copy and pin at the same moment: every copy and every pin is kept, the
// copies in the order they were made, and each window shows the other's pins.
TEST_F(UserFiles, TwoZibsOnTwoDisplaysKeepEachOthersCopiesAndPins) {
    m_first.launch(m_environment);
    m_second.launch(m_environment);
    // Each: four emoticons copied and pinned, the first from the top of the list, the
    // second from its end, a key after another, both at once.
    for (int i = 0; i < 4; ++i) {
        m_first.x->pressKeys({"Down", "ctrl+d"});
        m_second.x->pressKeys({i == 0 ? "End" : "Up", "ctrl+d"});
    }
    const QStringList firstPins = {"Angel 2\t0:-)", "Automovil\t(au)"};
    QStringList pins;
    ASSERT_TRUE(
        waitFor([&] { return (pins = entryLines(contentsOf(favorites()))).size() == 8; }, 10s))
        << pins.join(" | ").toStdString();
    EXPECT_EQ(QSet<QString>(pins.begin(), pins.end()).size(), 8);
    for (const QString &pin : firstPins)
        EXPECT_TRUE(pins.contains(pin)) << pin.toStdString();
    EXPECT_TRUE(pins.contains(QStringLiteral("Vaso de martini\t(D)")));
    EXPECT_EQ(listed(QStringLiteral("favorites")), pins.join('\n') + '\n');

    // The recent entries: the eight copies, newest first by the time each was made.
    QStringList copies;
    ASSERT_TRUE(
        waitFor([&] { return (copies = entryLines(contentsOf(recent()))).size() == 8; }, 10s))
        << contentsOf(recent()).toStdString();
    EXPECT_EQ(QSet<QString>(copies.begin(), copies.end()), QSet<QString>(pins.begin(), pins.end()));
    const QRegularExpression time(QStringLiteral("\t([0-9]+)$"),
                                  QRegularExpression::MultilineOption);
    long long previous = LLONG_MAX;
    for (auto match = time.globalMatch(QString::fromUtf8(contentsOf(recent()))); match.hasNext();) {
        const long long at = match.next().captured(1).toLongLong();
        EXPECT_LE(at, previous) << "out of time order";
        previous = at;
    }
    // Within one window, its own copies stand newest first.
    EXPECT_LT(copies.indexOf(firstPins[1]), copies.indexOf(firstPins[0]));

    // The first window lists the second one's pins in its empty search field, in the file's
    // order.
    ASSERT_TRUE(m_first.x->activate(m_first.window));
    m_first.x->pressKeys({"ctrl+f"});
    for (int i = 0; i < 8; ++i) {
        m_first.x->pressKeys(i == 0 ? QStringList{"Return"} : QStringList{"Down", "Return"});
        EXPECT_TRUE(clipboardBecomes(*m_first.x, pins[i].section('\t', 1))) << i;
    }
    EXPECT_TRUE(m_first.zib->isRunning() && m_second.zib->isRunning());
}

// Files written by hand: read line by line, the unreadable line named and kept, and a file
// that cannot be read at all kept aside under a name that never overwrites the one before.
TEST_F(UserFiles, HandWrittenAndBrokenFilesLoseNothing) {
    writeFile(favorites(), "\xEF\xBB\xBF# mis favoritos\r\nASAP\tLo antes posible\r\n\r\n"
                           "sin tabulador\r\nBeso\t:-*\r\n");
    m_first.launch(m_environment);
    EXPECT_TRUE(m_first.log().contains(favorites() + ":4: not a line of a key, a tab and a text; "
                                                     "the line is skipped"))
        << m_first.log().toStdString();
    m_first.x->pressKeys({"ctrl+f", "Return"});
    EXPECT_TRUE(clipboardBecomes(*m_first.x, QStringLiteral("Lo antes posible")));
    m_first.x->pressKeys({"Down", "Return"});
    EXPECT_TRUE(clipboardBecomes(*m_first.x, QStringLiteral(":-*")));
    m_first.x->pressKeys({"Escape", "Down", "ctrl+d"});
    EXPECT_TRUE(waitFor([&] {
        return contentsOf(favorites()) == "# mis favoritos\nASAP\tLo antes posible\n\n"
                                          "sin tabulador\nBeso\t:-*\nAngel 2\t0:-)\n";
    })) << contentsOf(favorites()).toStdString();

    // Twice a file that is no list at all, each time pinned over: both are kept.
    int pinned = 0;
    for (const QByteArray &notes : {QByteArray("notas mías\n"), QByteArray("otras notas\n")}) {
        writeFile(favorites(), notes);
        ASSERT_TRUE(m_first.x->activate(m_first.window));
        m_first.x->pressKeys({"Down", "ctrl+d"});
        ++pinned;
        const QString aside = favorites() + (pinned == 1 ? ".broken" : ".broken.1");
        EXPECT_TRUE(waitFor([&] { return contentsOf(aside) == notes; }))
            << aside.toStdString() << ": " << contentsOf(aside).toStdString();
        EXPECT_TRUE(waitFor([&] { return entryLines(contentsOf(favorites())).size() == 1; }))
            << contentsOf(favorites()).toStdString();
        // The window names the new name in a box, once for each file set aside.
        EXPECT_TRUE(waitFor([&] { return desktopWindows(*m_first.x, *m_first.zib).size() == 2; }))
            << "no message box";
        m_first.x->pressKeys({"Return"});
        EXPECT_TRUE(waitFor([&] { return desktopWindows(*m_first.x, *m_first.zib).size() == 1; }));
    }
    EXPECT_EQ(contentsOf(favorites() + ".broken"), "notas mías\n");
    EXPECT_TRUE(m_first.log().contains(favorites() + " is kept as " + favorites() + ".broken.1"))
        << m_first.log().toStdString();
    EXPECT_TRUE(m_first.zib->isRunning());
}

// zib killed again and again in a storm of pins leaves the file whole each time; the
// temporary files of the writes it cut short go at a later start once they are old, and
// nothing else does.
TEST_F(UserFiles, WritesKilledHalfWayLeaveTheFileWholeAndTheirLeftoversGoLater) {
    // A long list, so that each write takes a while.
    QByteArray seeded;
    for (int i = 0; i < 900; ++i)
        seeded += "k" + QByteArray::number(i) + '\t' + QByteArray(900, 'x') + '\n';
    writeFile(favorites(), seeded);
    const QString folder = QFileInfo(favorites()).absolutePath();
    const auto leftovers = [&] {
        return QDir(folder).entryList({QStringLiteral(".favorites.tsv.zib-write-*")},
                                      QDir::Files | QDir::Hidden);
    };
    std::size_t killedAfterAWrite = 0;
    for (int round = 0; round < 8; ++round) {
        ASSERT_NO_FATAL_FAILURE(m_first.launch(m_environment));
        m_first.x->pressKeys({"Down"}); // Angel 2, the entry Ctrl+D pins and unpins
        ASSERT_TRUE(clipboardBecomes(*m_first.x, QStringLiteral("0:-)")));
        const QByteArray before = contentsOf(favorites());
        // A storm of toggles, and zib killed in the middle of it.
        Process &storm = m_first.x->start(
            QStringLiteral("xdotool"), QStringList{QStringLiteral("xdotool"), QStringLiteral("key"),
                                                   QStringLiteral("--delay"), QStringLiteral("5")} +
                                           QStringList(200, QStringLiteral("ctrl+d")));
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 23 * round));
        ::kill(m_first.zib->pid(), SIGKILL);
        ASSERT_TRUE(m_first.zib->waitForExit(5s));
        storm.stop();
        // Killed between a press and its release, xdotool would leave the keys held.
        m_first.x->runChecked({"xdotool", "keyup", "ctrl", "d"});
        killedAfterAWrite += contentsOf(favorites()) != before;
        // Whole: the seeded entries in their order, then what the storm pinned, if anything.
        const QByteArray now = contentsOf(favorites());
        ASSERT_TRUE(now.startsWith(seeded) && now.endsWith('\n'))
            << "round " << round << ": " << now.size() << " bytes";
        for (const QString &line : QString::fromUtf8(now.mid(seeded.size())).split('\n'))
            EXPECT_TRUE(line.isEmpty() || line.count('\t') == 1) << line.toStdString();
    }
    std::printf("%zu of 8 runs wrote before they were killed\n", killedAfterAWrite);
    std::printf("%lld temporary files left by the killed runs\n", (long long)leftovers().size());
    // As old as the storm's would be in a minute, and one of the pattern a writer holds now
    // is new; a file of the user's with a like name is none of ZIB's.
    const QString killed = folder + QStringLiteral("/.favorites.tsv.zib-write-Kill3d");
    writeFile(killed, "k1\tcut sh");
    const QString fresh = folder + QStringLiteral("/.favorites.tsv.zib-write-Fr3sh0");
    writeFile(fresh, "k1\tcut sh");
    writeFile(folder + QStringLiteral("/favorites.tsv.backup"), "mine\n");
    const timeval old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    for (const QString &name : leftovers()) {
        if (folder + '/' + name != fresh) {
            ASSERT_EQ(utimes(QFile::encodeName(folder + '/' + name).constData(), old), 0);
        }
    }
    const QStringList before = leftovers();

    m_first.launch(m_environment);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral(".favorites.tsv.zib-write-Fr3sh0")})
        << before.join(' ').toStdString();
    for (const QString &name : before) {
        if (folder + '/' + name != fresh) {
            EXPECT_TRUE(m_first.log().contains(folder + '/' + name +
                                               " was left by a write that was cut short"))
                << name.toStdString() << "\n"
                << m_first.log().toStdString();
        }
    }
    EXPECT_EQ(contentsOf(folder + QStringLiteral("/favorites.tsv.backup")), "mine\n");
    EXPECT_TRUE(contentsOf(favorites()).startsWith(seeded));
}

// The item "Iniciar con la sesión" on entries the user made: a link to their own file is
// never written through, and their edits stay through unticking and ticking.
// The X server dies within the second after a copy: ZIB ends, and the copy is in the file.
TEST_F(UserFiles, TheXServerDyingRightAfterACopyKeepsItsRecentEntry) {
    m_first.launch(m_environment);
    ASSERT_FALSE(HasFatalFailure());
    m_first.x->pressKeys({"Down"});
    ASSERT_TRUE(clipboardBecomes(*m_first.x, QStringLiteral("0:-)")));
    ASSERT_FALSE(QFile::exists(recent()))
        << "written before the server went: " << contentsOf(recent()).toStdString();
    ::kill(m_first.x->desktopProcess(QStringLiteral("Xvfb"))->pid(), SIGKILL);
    ASSERT_TRUE(m_first.zib->waitForExit(10s)) << "zib outlived its display";
    EXPECT_EQ(entryLines(contentsOf(recent())), QStringList{"Angel 2\t0:-)"})
        << m_first.zib->errorOutput().toStdString();
}

// The recent entries' disk is full: the window says so once, keeps the copies, and writes
// them all once there is room again.
TEST_F(UserFiles, AFullDiskIsToldOnceAndTheCopiesWaitForRoom) {
    const QString state = m_shared.filePath("state");
    ASSERT_TRUE(QDir().mkpath(state));
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString mount = QStringLiteral("mount -t tmpfs -o size=64k,mode=0700 zibfull ") + state;
    ASSERT_EQ(std::system(mount.toLocal8Bit().constData()), 0) << mount.toStdString();
    struct Unmount {
        QString at;
        ~Unmount() { std::system(("umount -l " + at).toLocal8Bit().constData()); }
    } unmount{state};
    const QString filler = state + QStringLiteral("/filler");
    std::system(("dd if=/dev/zero of=" + filler + " bs=4k 2>/dev/null").toLocal8Bit().constData());

    m_first.launch(m_environment);
    ASSERT_FALSE(HasFatalFailure());
    XSession &x = *m_first.x;
    const auto boxes = [&] { return desktopWindows(x, *m_first.zib).size() - 1; };
    x.pressKeys({"Down"});
    ASSERT_TRUE(clipboardBecomes(x, QStringLiteral("0:-)")));
    ASSERT_TRUE(waitFor([&] { return boxes() == 1; }, 5s)) << "no message box";
    EXPECT_TRUE(m_first.zib->errorOutput().contains("No space left on device"))
        << m_first.zib->errorOutput().toStdString();
    x.pressKeys({"Return"});
    ASSERT_TRUE(waitFor([&] { return boxes() == 0; }));

    // Still full: no second box.
    ASSERT_TRUE(x.activate(m_first.window));
    x.pressKeys({"Down"});
    ASSERT_TRUE(clipboardBecomes(x, QStringLiteral("(au)")));
    EXPECT_FALSE(waitFor([&] { return boxes() != 0; }, 2500ms)) << "told twice";
    EXPECT_FALSE(QFile::exists(recent()));

    // Room again: the next copy writes every copy kept.
    ASSERT_TRUE(QFile::remove(filler));
    x.pressKeys({"Down"});
    QStringList copies;
    EXPECT_TRUE(waitFor([&] { return (copies = entryLines(contentsOf(recent()))).size() == 3; }))
        << copies.join(" | ").toStdString();
    EXPECT_EQ(copies.value(2), QStringLiteral("Angel 2\t0:-)"));
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(UserFiles, TheAutostartItemKeepsTheUsersLinkAndEdits) {
    const QString entry = m_shared.filePath("config/autostart/zib.desktop");
    const QString target = m_shared.filePath("dotfiles/zib.desktop");
    const auto pickItem = [&] {
        m_first.x->click(m_first.window, clientToWindow(kBackground), 3);
        std::vector<WindowId> menus;
        ASSERT_TRUE(waitFor([&] {
            return (menus = popupWindows(*m_first.x, *m_first.zib)).size() == 1;
        })) << menus.size()
            << " pop-ups";
        const auto info = m_first.x->windowInfo(menus.front());
        ASSERT_TRUE(info);
        // Its last item, below the menu's frame.
        m_first.x->click(menus.front(), QPoint(30, info->geometry.height() - 10));
        ASSERT_TRUE(waitFor([&] { return popupWindows(*m_first.x, *m_first.zib).empty(); }));
    };

    // A link to the user's own notes: nothing is written, and ZIB says why.
    writeFile(target, "mis notas\n");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).absolutePath()));
    ASSERT_TRUE(QFile::link(target, entry));
    m_first.launch(m_environment);
    ASSERT_NO_FATAL_FAILURE(pickItem());
    EXPECT_EQ(contentsOf(target), "mis notas\n");
    EXPECT_TRUE(QFileInfo(entry).isSymLink());
    std::vector<WindowId> boxes;
    EXPECT_TRUE(waitFor([&] {
        return (boxes = desktopWindows(*m_first.x, *m_first.zib)).size() == 2;
    })) << "no message box";
    m_first.x->pressKeys({"Return"});
    EXPECT_TRUE(waitFor([&] { return desktopWindows(*m_first.x, *m_first.zib).size() == 1; }));

    // An entry of the user's, edited: unticking hides it, ticking shows it again; their lines
    // stay, and so does the link's target.
    const QByteArray edited = "[Desktop Entry]\nType=Application\nName=Mi ZIB\nExec=zib --hidden\n"
                              "X-GNOME-Autostart-Delay=10\n# mi nota\n";
    writeFile(target, edited);
    ASSERT_TRUE(m_first.x->activate(m_first.window));
    ASSERT_NO_FATAL_FAILURE(pickItem()); // checked: the link's entry runs zib
    EXPECT_EQ(contentsOf(entry), edited + "Hidden=true\n");
    EXPECT_FALSE(QFileInfo(entry).isSymLink());
    EXPECT_EQ(contentsOf(target), edited);
    ASSERT_NO_FATAL_FAILURE(pickItem());
    EXPECT_EQ(contentsOf(entry), edited + "Hidden=false\n");
    EXPECT_EQ(desktopWindows(*m_first.x, *m_first.zib).size(), 1u) << "a message box";
}

} // namespace
} // namespace zib::e2e
