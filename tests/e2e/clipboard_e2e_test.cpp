// The copied text outlives zib: after the goodbye box, zib-clipkeeper serves it until another
// program copies, or hands it to a clipboard manager (xfsettingsd) the ICCCM way. And the
// keeper on its own: the encodings of its targets, and the guard that keeps it from taking a
// clipboard that another program holds.

#include "clipkeeper/report.h"
#include "copied_picture.h"
#include "xsession.h"
#include "zib_app.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace zib::e2e {
namespace {

// Client coordinates: the centre of palette cell n, the close glyph.
QPoint paletteCell(int n) {
    return QPoint(7 + 5 + 25 * (n % 13) + 9, 122 + 5 + 25 * (n / 13) + 9);
}
constexpr QPoint kCloseGlyph(340, 10);
const QString kGoodbyeTitle = QStringLiteral(" Dr. Vorlund's ZIB");

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeScript(const QString &path, const QString &body) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Session and terminal of a process, from /proc/PID/stat.
struct SessionOf {
    long session = -1;
    long tty = -1;
};
SessionOf sessionOf(pid_t pid) {
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // The fields after the name: state ppid pgrp session tty_nr ...
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 5)
        return {};
    return {fields[3].toLong(), fields[4].toLong()};
}

class ClipboardHandOff : public ::testing::Test {
protected:
    void SetUp() override { x = std::make_unique<XSession>(); }

    void TearDown() override { endSession(x.get(), HasFailure()); }

    // zib and its private programs copied into a tree laid out as installed, with a keeper
    // that logs each start and then runs the real one. Decoys that log "decoy" stand beside
    // zib itself, on PATH and in the working directory.
    void startInstalledCopy() {
        const QDir dir(x->directory());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("install/bin")) &&
                    dir.mkpath(QStringLiteral("install/libexec/zib")) &&
                    dir.mkpath(QStringLiteral("decoy")));
        starts = dir.filePath(QStringLiteral("keeper-starts.log"));
        const QString copy = dir.filePath(QStringLiteral("install/bin/zib"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZIB_BINARY), copy));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZIB_WINDOW),
                                dir.filePath(QStringLiteral("install/libexec/zib/zib-window"))));
        writeScript(dir.filePath(QStringLiteral("install/libexec/zib/zib-clipkeeper")),
                    QStringLiteral("echo started >> '%1'\nexec '%2'")
                        .arg(starts, QStringLiteral(ZIB_KEEPER)));
        const QString decoy = QStringLiteral("echo decoy >> '%1'\nexit 1").arg(starts);
        for (const char *place : {"install/bin", "decoy", "home"})
            writeScript(dir.filePath(QLatin1String(place) + QStringLiteral("/zib-clipkeeper")),
                        decoy);
        const QString path = dir.filePath(QStringLiteral("decoy")) + QLatin1Char(':') +
                             QString::fromLocal8Bit(qgetenv("PATH"));
        zib = &x->start(QStringLiteral("zib"),
                        {QStringLiteral("env"), QStringLiteral("PATH=") + path, copy});
    }

    void waitForStartup() {
        window = waitForMainWindow(*x, *zib);
        ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
    }

    void copyFromPalette(int cell, const QString &code) {
        x->click(window, clientToWindow(paletteCell(cell)));
        ASSERT_TRUE(clipboardBecomes(*x, code));
    }

    void closeThroughTheGoodbyeBox() {
        x->click(window, clientToWindow(kCloseGlyph));
        const WindowId box = waitForWindowTitled(*x, *zib, kGoodbyeTitle);
        ASSERT_TRUE(x->activate(box)) << "the box cannot have the focus";
        x->pressKeys({QStringLiteral("Return")});
        const auto status = zib->waitForExit(10s);
        ASSERT_TRUE(status) << "zib did not end";
        ASSERT_TRUE(status->success()) << status->toString().toStdString();
    }

    // A palette code left on the clipboard by zib that then ends: copied in the window closed
    // through the goodbye box, or by `zib --copy`.
    void handOver(bool byCommand, int cell, const QString &code) {
        if (byCommand) {
            const CommandResult r = x->run(
                {QStringLiteral(ZIB_BINARY), QStringLiteral("--copy"), QString::number(cell)}, 15s);
            ASSERT_TRUE(r.status.success()) << r.err.constData();
            return;
        }
        zib = &startZib(*x);
        ASSERT_NO_FATAL_FAILURE(waitForStartup());
        ASSERT_NO_FATAL_FAILURE(copyFromPalette(cell, code));
        ASSERT_NO_FATAL_FAILURE(closeThroughTheGoodbyeBox());
    }

    CommandResult convert(const QString &target) {
        return x->run({QStringLiteral("xclip"), QStringLiteral("-o"), QStringLiteral("-selection"),
                       QStringLiteral("clipboard"), QStringLiteral("-t"), target},
                      5s);
    }

    // The targets CLIPBOARD's owner offers, sorted and joined by blanks; Qt's SAVE_TARGETS
    // for a manager left out.
    std::string offeredTargets() {
        const CommandResult r = convert(QStringLiteral("TARGETS"));
        EXPECT_TRUE(r.status.success()) << r.err.constData();
        QStringList offered =
            QString::fromLatin1(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        offered.removeAll(QStringLiteral("SAVE_TARGETS"));
        offered.sort();
        return offered.join(QLatin1Char(' ')).toStdString();
    }

    std::unique_ptr<XSession> x;
    Process *zib = nullptr;
    WindowId window = 0;
    QString starts; // the log of keeper starts of an installed copy
};

TEST_F(ClipboardHandOff, KeeperServesTheCodeAfterZibEndsUntilAnotherProgramCopies) {
    ASSERT_NO_FATAL_FAILURE(startInstalledCopy());
    ASSERT_NO_FATAL_FAILURE(waitForStartup());
    ASSERT_NO_FATAL_FAILURE(copyFromPalette(0, QStringLiteral(":-)")));
    ASSERT_NO_FATAL_FAILURE(closeThroughTheGoodbyeBox());

    // zib waited for the keeper's report: it runs, and serves the code, as zib has ended.
    const std::vector<pid_t> running = keepers(*x);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(readAll(starts).toStdString(), "started\n") << "the keeper beside zib, once";
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral(":-)")));
    const WindowId owner = x->selectionOwner(QStringLiteral("CLIPBOARD"));
    EXPECT_EQ(x->property(owner, QStringLiteral("WM_NAME")), QStringLiteral("\"zib-clipkeeper\""));

    // Detached: a session of its own, no terminal, nothing open on zib's streams.
    const pid_t keeper = running.front();
    const SessionOf s = sessionOf(keeper);
    EXPECT_EQ(s.session, keeper);
    EXPECT_EQ(s.tty, 0);
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(linkTarget(QStringLiteral("/proc/%1/fd/%2").arg(keeper).arg(fd)),
                  QStringLiteral("/dev/null"))
            << "descriptor " << fd;

    const CommandResult targets = convert(QStringLiteral("TARGETS"));
    ASSERT_TRUE(targets.status.success()) << targets.err.constData();
    const QList<QByteArray> offered = targets.out.split('\n');
    for (const char *target : {"TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING", "STRING", "TEXT"})
        EXPECT_TRUE(offered.contains(target))
            << target << " is not offered: " << targets.out.data();
    for (const char *target : {"UTF8_STRING", "STRING", "TEXT", "text/plain;charset=utf-8"}) {
        const CommandResult r = convert(QString::fromLatin1(target));
        EXPECT_TRUE(r.status.success()) << target;
        EXPECT_EQ(r.out.toStdString(), ":-)") << target;
    }
    EXPECT_FALSE(convert(QStringLiteral("image/png")).status.success());
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral(":-)"))) << "a refused target ended the keeper";

    x->setClipboard(QStringLiteral("copiado por otro programa"));
    EXPECT_TRUE(waitFor([&] { return keepers(*x).empty(); })) << "the keeper stayed";
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("copiado por otro programa")));
}

TEST_F(ClipboardHandOff, ClipboardManagerTakesTheCodeOverAndTheKeeperEnds) {
    // xfsettingsd saves the clipboard on SAVE_TARGETS; it wants a session bus for its settings.
    x->start(QStringLiteral("xfsettingsd"),
             {QStringLiteral("dbus-run-session"), QStringLiteral("--"),
              QStringLiteral("xfsettingsd"), QStringLiteral("--disable-wm-check"),
              QStringLiteral("--sm-client-disable")},
             {QStringLiteral("NO_AT_BRIDGE=1")});
    ASSERT_TRUE(
        waitFor([&] { return x->selectionOwner(QStringLiteral("CLIPBOARD_MANAGER")); }, 20s))
        << "xfsettingsd did not take CLIPBOARD_MANAGER";
    const WindowId manager = x->selectionOwner(QStringLiteral("CLIPBOARD_MANAGER"));

    const struct {
        bool byCommand;
        int cell;
        QString code;
    } ways[] = {{false, 51, QStringLiteral(":-#")}, {true, 22, QStringLiteral("(L)")}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.byCommand ? "zib --copy" : "the window");
        ASSERT_NO_FATAL_FAILURE(handOver(way.byCommand, way.cell, way.code));
        EXPECT_TRUE(waitFor([&] {
            return keepers(*x).empty() && x->selectionOwner(QStringLiteral("CLIPBOARD")) == manager;
        })) << "CLIPBOARD is owned by "
            << hexId(x->selectionOwner(QStringLiteral("CLIPBOARD"))).toStdString()
            << ", the manager is " << hexId(manager).toStdString() << ", " << keepers(*x).size()
            << " keepers run";
        EXPECT_TRUE(clipboardBecomes(*x, way.code));
    }
}

TEST_F(ClipboardHandOff, AManagerThatSaysSavedButKeepsNothingLeavesTheKeeperServing) {
    Process &manager =
        x->start(QStringLiteral("fake clipboard manager"), {QStringLiteral(ZIB_FAKE_MANAGER)});
    ASSERT_TRUE(waitFor([&] { return manager.output() == "ready\n"; }))
        << "it did not take CLIPBOARD_MANAGER";

    for (const bool byCommand : {false, true}) {
        SCOPED_TRACE(byCommand ? "zib --copy" : "the window");
        const qsizetype saves = manager.output().count("saved\n");
        ASSERT_NO_FATAL_FAILURE(handOver(byCommand, 51, QStringLiteral(":-#")));
        ASSERT_TRUE(waitFor([&] { return manager.output().count("saved\n") > saves; }))
            << "the keeper never asked the manager";
        EXPECT_FALSE(waitFor([&] { return keepers(*x).empty(); }, 700ms))
            << "the keeper believed the manager and left";
        EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral(":-#")));
        x->setClipboard(QStringLiteral("copiado por otro programa"));
        EXPECT_TRUE(waitFor([&] { return keepers(*x).empty(); })) << "the keeper stayed";
    }
}

// What a program pasting sees offered: the same targets from zib and from the keeper.
TEST_F(ClipboardHandOff, ZibAndTheKeeperOfferTheSameTargets) {
    const auto targets = [&] { return offeredTargets(); };
    QStringList expected = {"TARGETS", "TIMESTAMP", "MULTIPLE",   "UTF8_STRING",
                            "STRING",  "TEXT",      "text/plain", "text/plain;charset=utf-8"};
    expected.sort();
    const std::string all = expected.join(QLatin1Char(' ')).toStdString();

    zib = &startZib(*x);
    ASSERT_NO_FATAL_FAILURE(waitForStartup());
    ASSERT_NO_FATAL_FAILURE(copyFromPalette(22, QStringLiteral("(L)")));
    EXPECT_EQ(targets(), all) << "from zib";
    const CommandResult own = convert(QStringLiteral("text/plain;charset=utf-8"));
    EXPECT_EQ(own.out.toStdString(), "(L)");
    ASSERT_NO_FATAL_FAILURE(closeThroughTheGoodbyeBox());
    ASSERT_EQ(keepers(*x).size(), 1u);
    EXPECT_EQ(targets(), all) << "from the keeper";
    const CommandResult kept = convert(QStringLiteral("text/plain"));
    EXPECT_EQ(kept.out.toStdString(), "(L)");
}

// "Copiar la imagen" in a picture's menu: the picture alone, as image/png, from zib and then
// from the keeper.
TEST_F(ClipboardHandOff, ThePictureCopiedAsAnImageIsOfferedAloneAndKeptAfterZibEnds) {
    const QImage heart(QStringLiteral(ZIB_PALETTE_DIR "/22.gif"));
    ASSERT_FALSE(heart.isNull());
    const std::string alone = "MULTIPLE TARGETS TIMESTAMP image/png";
    const auto pastesTheHeart = [&]() -> ::testing::AssertionResult {
        const CommandResult r = convert(QStringLiteral("image/png"));
        if (!r.status.success())
            return ::testing::AssertionFailure() << "xclip: " << r.err.constData();
        return pictures::isWholePixelEnlargement(QImage::fromData(r.out, "PNG"), heart);
    };

    zib = &startZib(*x);
    ASSERT_NO_FATAL_FAILURE(waitForStartup());
    x->click(window, clientToWindow(paletteCell(22)), 3);
    std::vector<WindowId> menus;
    ASSERT_TRUE(waitFor([&] { return (menus = popupWindows(*x, *zib)).size() == 1; }))
        << menus.size() << " pop-ups";
    const auto menu = x->windowInfo(menus.front());
    ASSERT_TRUE(menu);
    // The second of its two items.
    x->click(menus.front(), QPoint(30, menu->geometry.height() * 3 / 4));
    ASSERT_TRUE(waitFor([&] { return offeredTargets() == alone; })) << offeredTargets();
    EXPECT_TRUE(pastesTheHeart()) << "from zib";
    EXPECT_NE(convert(QStringLiteral("UTF8_STRING")).out.toStdString(), "(L)");

    ASSERT_NO_FATAL_FAILURE(closeThroughTheGoodbyeBox());
    ASSERT_EQ(keepers(*x).size(), 1u);
    EXPECT_EQ(offeredTargets(), alone) << "from the keeper";
    EXPECT_TRUE(pastesTheHeart()) << "from the keeper";
    EXPECT_FALSE(convert(QStringLiteral("UTF8_STRING")).status.success())
        << "the keeper gave a text for the picture";
}

TEST_F(ClipboardHandOff, NoKeeperStartsWhenAnotherProgramCopiedLast) {
    ASSERT_NO_FATAL_FAILURE(startInstalledCopy());
    ASSERT_NO_FATAL_FAILURE(waitForStartup());
    ASSERT_NO_FATAL_FAILURE(copyFromPalette(51, QStringLiteral(":-#")));
    x->setClipboard(QStringLiteral("texto ajeno"));
    ASSERT_NO_FATAL_FAILURE(closeThroughTheGoodbyeBox());

    EXPECT_EQ(readAll(starts).toStdString(), "") << "a keeper started";
    EXPECT_TRUE(keepers(*x).empty());
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("texto ajeno")));
}

class SignalHandOff : public ClipboardHandOff, public ::testing::WithParamInterface<int> {};

TEST_P(SignalHandOff, HandsTheCodeToTheKeeperThenEndsByTheSignal) {
    zib = &startZib(*x);
    ASSERT_NO_FATAL_FAILURE(waitForStartup());
    ASSERT_NO_FATAL_FAILURE(copyFromPalette(22, QStringLiteral("(L)")));
    ASSERT_EQ(kill(zib->pid(), GetParam()), 0);

    const auto status = zib->waitForExit(10s);
    ASSERT_TRUE(status) << "zib did not end";
    EXPECT_FALSE(status->exited) << status->toString().toStdString();
    EXPECT_EQ(status->signal, GetParam()) << status->toString().toStdString();
    EXPECT_EQ(keepers(*x).size(), 1u);
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(L)")));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalHandOff,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// A burst of copies, each taking the clipboard from the keeper before it while a clipboard
// manager that never answers holds every keeper's save: each keeper ends as the next one takes
// over, so a few at most are alive at any moment, and the last text stays.
TEST_F(ClipboardHandOff, ABurstOfCopiesLeavesAFewKeepersAtMost) {
    Process &manager = x->start(QStringLiteral("stuck clipboard manager"),
                                {QStringLiteral(ZIB_FAKE_MANAGER), QStringLiteral("--stuck")});
    ASSERT_TRUE(waitFor([&] { return manager.output() == "ready\n"; }))
        << "it did not take CLIPBOARD_MANAGER";
    std::size_t most = 0;
    for (int i = 0; i < 400; ++i) {
        const CommandResult r = x->run(
            {QStringLiteral(ZIB_BINARY), QStringLiteral("--copy"), QString::number(i % 52)}, 15s);
        ASSERT_TRUE(r.status.success()) << i << ": " << r.err.constData();
        most = std::max(most, keepers(*x).size());
        ASSERT_LE(most, 3u) << "after copy " << i;
    }
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(O)"))); // picture 399 % 52 = 35
    EXPECT_TRUE(waitFor([&] { return keepers(*x).size() == 1; }));
}

// A client that asks for the text the instant the keeper takes the clipboard (a clipboard
// manager follows every change of owner) is answered at once, whatever the keeper was
// waiting for when the request came.
TEST_F(ClipboardHandOff, AClientAskingAsTheKeeperTakesTheClipboardIsAnswered) {
    const QStringList pictures =
        QString::fromUtf8(x->runChecked({QStringLiteral(ZIB_BINARY), QStringLiteral("--list"),
                                         QStringLiteral("pictures")}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(pictures.size(), 52);
    Process &reader =
        x->start(QStringLiteral("clipboard reader"), {QStringLiteral(ZIB_CLIPBOARD_READER)});
    ASSERT_TRUE(waitFor([&] { return reader.output() == "ready\n"; })) << "it cannot watch";
    for (int i = 0; i < 40; ++i) {
        const CommandResult r =
            x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--copy"), QString::number(i)}, 15s);
        ASSERT_TRUE(r.status.success()) << i << ": " << r.err.constData();
        const QByteArray code = pictures[i].section(QLatin1Char('\t'), 1).toUtf8();
        // The reader gives up on an answer after two seconds; it is one line a copy.
        ASSERT_TRUE(waitFor([&] { return reader.output().count('\n') == i + 2; }, 5s)) << i;
        ASSERT_EQ(reader.output().split('\n')[i + 1].toStdString(),
                  ("text " + code.toHex(' ')).toStdString())
            << "copy " << i << " of " << code.constData();
    }
}

// The keeper started directly, taking over from an xclip that stands in for zib.
class ClipboardKeeper : public ClipboardHandOff {
protected:
    // Starts the keeper with the hand-off on its input; its output goes to a file.
    Process &startKeeper(WindowId owner, const QByteArray &text) {
        const QDir dir(x->directory());
        const QString input = dir.filePath(QStringLiteral("keeper-%1.in").arg(direct.size()));
        QFile file(input);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(qulonglong(owner)) + '\n' + text);
        file.close();
        Process::Options o;
        o.name = QStringLiteral("zib-clipkeeper");
        o.argv = {QStringLiteral(ZIB_KEEPER)};
        o.environment = x->environment();
        o.workDir = x->directory();
        o.stdinFile = input;
        o.stdoutFile = dir.filePath(QStringLiteral("keeper-%1.out").arg(direct.size()));
        direct.push_back(std::make_unique<Process>(o));
        return *direct.back();
    }

    WindowId otherProgramCopies(const QString &text) {
        x->setClipboard(text);
        WindowId owner = 0;
        EXPECT_TRUE(waitFor([&] {
            owner = x->selectionOwner(QStringLiteral("CLIPBOARD"));
            return owner != 0;
        }));
        return owner;
    }

    // Processes are stopped before the session's display goes.
    std::vector<std::unique_ptr<Process>> direct;
};

TEST_F(ClipboardKeeper, ServesEachTextTargetInItsEncoding) {
    const WindowId xclip = otherProgramCopies(QStringLiteral("original"));
    const QByteArray utf8 = QStringLiteral("\u00BFQu\u00E9 pasa? \u00F1").toUtf8();
    Process &keeper = startKeeper(xclip, utf8);
    ASSERT_TRUE(waitFor([&] { return keeper.output() == "x held\nwayland absent\nend\n"; }, 5s))
        << "output: " << keeper.output().constData();

    const QByteArray latin1("\xBFQu\xE9 pasa? \xF1");
    const struct {
        const char *target;
        const QByteArray &bytes;
    } cases[] = {
        {"UTF8_STRING", utf8}, {"text/plain;charset=utf-8", utf8},
        {"text/plain", utf8},  {"STRING", latin1},
        {"TEXT", latin1}, // the keeper picks Latin-1 where it holds the text
    };
    for (const auto &c : cases) {
        const CommandResult r = convert(QString::fromLatin1(c.target));
        EXPECT_TRUE(r.status.success()) << c.target;
        EXPECT_EQ(r.out.toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString()) << c.target;
    }
    EXPECT_EQ(keepers(*x).size(), 1u);
}

TEST_F(ClipboardKeeper, LeavesTheClipboardToAnOwnerItWasNotHandedFrom) {
    otherProgramCopies(QStringLiteral("original"));
    // zib's window, say, which no longer owns CLIPBOARD: here the root window, which never does.
    Process &keeper = startKeeper(x->root(), ":-)");
    // The first process only starts the detached one, which is gone once it has looked.
    ASSERT_TRUE(keeper.waitForExit(10s));
    EXPECT_TRUE(waitFor([&] { return keepers(*x).empty(); })) << "the keeper stayed";
    EXPECT_EQ(keeper.output().toStdString(), "x refused\nwayland refused\nend\n");
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("original")));
}

// Children of this process that have ended and wait to be reaped, by name.
std::vector<std::string> zombieChildren() {
    std::vector<std::string> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(entry));
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // After the name: state ppid ...
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toLong() == long(getpid()))
            found.push_back(stat.mid(open + 1, close - open - 1).toStdString());
    }
    return found;
}

// Started from a program that runs on, as zib's window does at its start, the keeper serves
// in a child of its own: once another program copies and it ends, it is no zombie of that
// program.
TEST_F(ClipboardKeeper, LeavesNoZombieOfTheProgramThatStartedIt) {
    for (const QString &variable : x->environment()) {
        const QString name = variable.section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("DISPLAY") || name == QLatin1String("XDG_RUNTIME_DIR"))
            qputenv(name.toLatin1().constData(),
                    variable.section(QLatin1Char('='), 1).toLocal8Bit());
    }
    qunsetenv("WAYLAND_DISPLAY");
    const auto launch =
        zib::clipkeeper::launchKeeper(ZIB_KEEPER, {0, ":-)", true}, std::chrono::seconds(5));
    ASSERT_TRUE(launch.report) << "no report";
    EXPECT_EQ(launch.report->x.state, zib::clipkeeper::SideState::Held);
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral(":-)")));
    ASSERT_EQ(keepers(*x).size(), 1u);

    otherProgramCopies(QStringLiteral("otra cosa"));
    ASSERT_TRUE(waitFor([&] { return keepers(*x).empty(); })) << "the keeper stayed";
    EXPECT_EQ(zombieChildren(), std::vector<std::string>());
}

} // namespace
} // namespace zib::e2e
