// The hand-off to zib-clipkeeper without a display: the format both sides share, the text
// conversions the keeper serves, its report, and the start of a keeper, played by small
// shell scripts.

#include "clipkeeper/handoff.h"
#include "clipkeeper/report.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>

using namespace zib;

namespace {

using namespace std::chrono_literals;
using zib::clipkeeper::HandOff;
using zib::clipkeeper::parseHandOff;
using zib::clipkeeper::parseReport;
using zib::clipkeeper::Report;
using zib::clipkeeper::SideState;

TEST(HandOffFormat, ReadsTheOwnerLineAndTheTextToTheEnd) {
    const auto h = parseHandOff("4194305\n\xC2\xBFQu\xC3\xA9 pasa?\nsegunda l\xC3\xADnea");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->owner, 4194305u);
    EXPECT_EQ(h->data, "\xC2\xBFQu\xC3\xA9 pasa?\nsegunda l\xC3\xADnea"); // newlines kept
    EXPECT_EQ(h->payload, zib::clipkeeper::Payload::Text);

    for (const std::uint32_t owner : {0xFFFFFFFFu, 0u}) { // 0: no window, take it outright
        const auto back = parseHandOff(zib::clipkeeper::formatHandOff(owner, ":-)"));
        ASSERT_TRUE(back) << owner;
        EXPECT_EQ(back->owner, owner);
        EXPECT_EQ(back->data, ":-)");
    }
}

// A picture's bytes, newlines, nulls and bytes that are no UTF-8 among them, come back whole.
TEST(HandOffFormat, CarriesAPictureAsPngBytes) {
    using zib::clipkeeper::Payload;
    const std::string png =
        std::string(zib::clipkeeper::kPngSignature) + std::string("\0\0\0\rIHDR\n\xFF\xFE", 11);
    const std::string input = zib::clipkeeper::formatHandOff(4194305, png, Payload::Png);
    EXPECT_EQ(input.substr(0, input.find('\n')), "4194305 image/png");
    const auto back = parseHandOff(input);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->owner, 4194305u);
    EXPECT_EQ(back->payload, Payload::Png);
    EXPECT_EQ(back->data, png);
}

TEST(HandOffFormat, RefusesMalformedInput) {
    const struct {
        const char *why;
        std::string input;
    } cases[] = {
        {"nothing", ""},
        {"no line end", "4194305"},
        {"no owner", "\n:-)"},
        {"no text", "4194305\n"},
        {"owner beyond 32 bits", "4294967296\n:-)"},
        {"sign", "+4194305\n:-)"},
        {"hexadecimal", "0x400001\n:-)"},
        {"carriage return", "4194305\r\n:-)"},
        {"blank before the number", " 4194305\n:-)"},
        {"text not UTF-8", "4194305\n\xF1"},
        {"too long", "4194305\n" + std::string(zib::clipkeeper::kMaxInput, 'a')},
        {"a type of no picture", "4194305 image/gif\nGIF89a"},
        {"a picture's type with no owner", " image/png\n\x89PNG\r\n\x1a\n1"},
        {"a picture that is no PNG", "4194305 image/png\n:-)"},
        {"a PNG's signature alone", "4194305 image/png\n\x89PNG\r\n\x1a\n"},
        {"two blanks", "4194305  image/png\n\x89PNG\r\n\x1a\n1"},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(parseHandOff(c.input)) << c.why;
}

TEST(TextConversion, Latin1ForTheStringTarget) {
    // The text is converted whole or not at all, with no "?" for what does not fit. C3 BF decodes
    // to 3 * 64 + 63 = 255, the last value one byte holds, and C4 80 to 4 * 64 = 256, the first
    // beyond it. The overlong C0 BF would decode to 63, a plain "?", and is refused for its form.
    const struct {
        const char *utf8;
        std::optional<std::string> latin1;
    } cases[] = {
        {":-)", std::string(":-)")},
        {"\xC2\xBFQu\xC3\xA9 pasa? \xC3\xB1", std::string("\xBFQu\xE9 pasa? \xF1")},
        {"\xC3\xBF", std::string("\xFF")},  // U+00FF, the last one STRING holds
        {"\xC4\x80", std::nullopt},         // U+0100
        {"\xE2\x82\xAC", std::nullopt},     // the euro sign
        {"\xC3", std::nullopt},             // cut short
        {"\xC0\xBF", std::nullopt},         // overlong
        {"\xED\xA0\x80", std::nullopt},     // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt}, // beyond U+10FFFF
        {"\xBF", std::nullopt},             // a continuation byte alone
    };
    for (const auto &c : cases)
        EXPECT_EQ(zib::clipkeeper::latin1FromUtf8(c.utf8), c.latin1) << c.utf8;
    EXPECT_TRUE(zib::clipkeeper::isUtf8("\xF0\x9F\x98\x80")); // four bytes, U+1F600
    EXPECT_FALSE(zib::clipkeeper::isUtf8("\xF0\x9F\x98"));
}

TEST(KeeperReport, ReadsEachSideBackAndWaitsForTheEnd) {
    // The reason has a newline inside on purpose: a report is read line by line, so formatReport
    // must turn it into a blank or the rest of the reason would pass for another line.
    const Report report{{SideState::Held, {}},
                        {SideState::Failed, "the compositor offers no\nclipboard control"}};
    const std::string text = zib::clipkeeper::formatReport(report);
    EXPECT_EQ(text, "x held\nwayland failed the compositor offers no clipboard control\nend\n");
    const auto back = parseReport(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x.state, SideState::Held);
    EXPECT_EQ(back->wayland.state, SideState::Failed);
    EXPECT_EQ(back->wayland.reason, "the compositor offers no clipboard control");
    // Takes off the four bytes of "end" and its newline. Both sides are named in full by then, yet
    // the report does not count, so a reader can tell a finished report from one still arriving.
    EXPECT_FALSE(parseReport(text.substr(0, text.size() - 4))) << "incomplete without its end";

    const char *const malformed[] = {
        "owned\n",                               // what an older keeper wrote
        "x held\nend\n",                         // a side never named
        "x held\nx absent\nwayland held\nend\n", // a side named twice
        "x held\nwayland kept\nend\n",           // an unknown word
        "x failed\nwayland held\nend\n",         // a failure without its reason
        "x held because\nwayland held\nend\n",   // a reason where none belongs
        "x held\nwayland held\nend",             // the end without its line end
    };
    for (const char *output : malformed)
        EXPECT_FALSE(parseReport(output)) << output;
}

TEST(KeeperReport, HoldsOnlyWhenNoSideFallsShortAndSaysWhichDoes) {
    using zib::clipkeeper::describeFailures;
    using zib::clipkeeper::holdsEverywhere;
    // Only a failed side carries a reason, as in the report format, where a held side with a
    // reason is refused.
    const auto side = [](SideState state) {
        return zib::clipkeeper::SideReport{state, state == SideState::Failed ? "why" : ""};
    };
    // An absent side does not count against the other, but two absent sides do not hold, since the
    // text is then nowhere; that case gets one line of its own instead of one for each side. Where
    // both sides fall short, the X line comes first. A refused side is explained by fixed words,
    // as it carries no reason.
    const struct {
        SideState x, wayland;
        bool holds;
        std::vector<std::string> lines;
    } cases[] = {
        {SideState::Held, SideState::Held, true, {}},
        {SideState::Held, SideState::Absent, true, {}},
        {SideState::Absent, SideState::Held, true, {}},
        {SideState::Held,
         SideState::Failed,
         false,
         {"the Wayland clipboard does not have the text: why"}},
        {SideState::Failed,
         SideState::Held,
         false,
         {"the X clipboard does not have the text: why"}},
        {SideState::Refused,
         SideState::Refused,
         false,
         {"the X clipboard does not have the text: another program copied since",
          "the Wayland clipboard does not have the text: another program copied since"}},
        {SideState::Absent,
         SideState::Absent,
         false,
         {"no clipboard to keep the text on: no X or Wayland display is named"}},
    };
    for (const auto &c : cases) {
        const Report report{side(c.x), side(c.wayland)};
        EXPECT_EQ(holdsEverywhere(report), c.holds) << zib::clipkeeper::formatReport(report);
        EXPECT_EQ(describeFailures(report), c.lines) << zib::clipkeeper::formatReport(report);
    }
}

// Fake keepers: shell scripts in a folder of their own.
class KeeperStart : public ::testing::Test {
protected:
    // Returns the path of the new script. The checks here are EXPECT because ASSERT returns
    // without a value and so cannot stand in a function that returns one.
    QString script(const QString &name, const QString &body) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
        // Closing writes out what is buffered, and it has to happen before the script is started:
        // Linux refuses to run a file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    zib::clipkeeper::Launch launch(const QString &program, std::uint32_t owner,
                                   const std::string &text, std::chrono::milliseconds wait) {
        return zib::clipkeeper::launchKeeper(program.toStdString(), HandOff{owner, text}, wait);
    }

    // Reaps the fake, ending it first when it still runs.
    void finish(const zib::clipkeeper::Launch &start) {
        // A pid of 0 means that nothing was started, and kill would take 0 for the test's own
        // process group. An exit status of 0 or more means that the process was already reaped, so
        // its number may belong to another one by now.
        if (start.pid <= 0 || start.exitStatus >= 0)
            return;
        kill(pid_t(start.pid), SIGKILL);
        // Collects the ended process so that it does not stay behind as a zombie; after SIGKILL
        // the wait is short.
        waitpid(pid_t(start.pid), nullptr, 0);
    }

    QByteArray read(const QString &name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(KeeperStart, HandsTheTextOnStandardInputAndReadsTheReport) {
    const QString keeper =
        script(QStringLiteral("keeper"),
               QStringLiteral("echo $# \"$@\" > '%1/args'\ncat > '%1/input'\necho 'x held'\n"
                              "echo 'wayland failed no seat'\necho end")
                   .arg(dir.path()));
    const std::string text = QStringLiteral("\u00BFQu\u00E9 pasa?").toUtf8().toStdString();
    // The text is never an argument; a windowless hand-off says so in the only one.
    for (const auto &[windowless, arguments] :
         {std::pair{false, QByteArray("0\n")}, std::pair{true, QByteArray("1 --windowless\n")}}) {
        const auto start = zib::clipkeeper::launchKeeper(keeper.toStdString(),
                                                         HandOff{4194305, text, windowless}, 5s);
        EXPECT_TRUE(start.started);
        EXPECT_GT(start.pid, 0);
        ASSERT_TRUE(start.report);
        EXPECT_EQ(start.report->x.state, SideState::Held);
        EXPECT_EQ(start.report->wayland.reason, "no seat");
        finish(start);

        EXPECT_EQ(read(QStringLiteral("args")), arguments);
        const QByteArray input = read(QStringLiteral("input"));
        const auto h = parseHandOff(std::string(input.constData(), size_t(input.size())));
        ASSERT_TRUE(h) << input.constData();
        EXPECT_EQ(h->owner, 4194305u);
        EXPECT_EQ(h->data, text);
    }
}

TEST_F(KeeperStart, NoReportWhenTheKeeperFails) {
    const std::string code(":-)");
    const std::string large(1 << 20, 'a'); // more than a pipe holds, so the write meets the close
    // The text is a reference to one of the two strings above, so the megabyte is not copied into
    // the table.
    const struct {
        const char *name;
        const char *body;
        const std::string &text;
        int exitStatus; // -1: still running at the deadline
    } cases[] = {
        // Ends without a word: it is reaped, and its status tells why.
        {"silent", "cat > /dev/null\nexit 3", code, 3},
        {"the old word", "cat > /dev/null\necho owned\nsleep 60", code, -1},
        {"no end", "cat > /dev/null\necho 'x held'\necho 'wayland held'\nexec sleep 60", code, -1},
        // Never reads nor answers: the wait is bounded.
        {"stuck", "exec sleep 60", large, -1},
        // Closes its input unread while the caller still writes: no SIGPIPE may end the
        // caller, which is about to end properly.
        {"closing", "exec 0<&-\nsleep 60", large, -1},
    };
    for (const auto &c : cases) {
        const QString keeper = script(QString::fromLatin1(c.name), QString::fromLatin1(c.body));
        // Half a second bounds each row whose script sleeps for a minute, so the write of the
        // large text has to obey the deadline as well as the wait for the report.
        const auto start = launch(keeper, 4194305, c.text, 500ms);
        EXPECT_TRUE(start.started) << c.name;
        EXPECT_FALSE(start.report) << c.name;
        EXPECT_GT(start.pid, 0) << c.name;
        // A status is known only for the script that ended by itself. The others give -1, which
        // tells finish() that there is still a process to kill and reap.
        EXPECT_EQ(start.exitStatus, c.exitStatus) << c.name;
        finish(start);
    }
}

// A keeper that serves leaves the started process to end right after its report (the fake
// ends a moment later): a caller that runs on reaps it, one that ends at once leaves it.
TEST_F(KeeperStart, ReapsAServingKeeperOnlyForACallerThatRunsOn) {
    const QString keeper =
        script(QStringLiteral("keeper"),
               QStringLiteral("cat > /dev/null\necho 'x held'\necho 'wayland absent'\necho end\n"
                              "exec 1>&-\nsleep 0.2"));
    for (const auto &[caller, exitStatus] : {std::pair{zib::clipkeeper::Caller::RunsOn, 0},
                                             std::pair{zib::clipkeeper::Caller::Ending, -1}}) {
        const auto start =
            zib::clipkeeper::launchKeeper(keeper.toStdString(), HandOff{0, ":-)"}, 5s, caller);
        ASSERT_TRUE(start.report);
        EXPECT_EQ(start.exitStatus, exitStatus);
        if (start.exitStatus < 0)
            waitpid(pid_t(start.pid), nullptr, 0);
    }
}

TEST_F(KeeperStart, NoKeeperWhereNoneCanRun) {
    const QString missing = dir.filePath(QStringLiteral("zib-clipkeeper"));
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho 'x held'\necho 'wayland absent'\necho end\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)); // not executable

    // The plain file would give a complete report if it ran, so only its missing permission can
    // make it fail; the empty name stands for a keeper that was not found. In all three cases the
    // failure must show as not started, with a pid of 0, which makes finish() do nothing.
    for (const QString &program : {missing, plain, QString()}) {
        const auto start = launch(program, 4194305, ":-)", 500ms);
        EXPECT_FALSE(start.started) << program.toStdString();
        EXPECT_EQ(start.pid, 0);
        finish(start);
    }
}

} // namespace
