// The real zib's command line: the options that need no display answer without one, before
// any window exists; `zib --copy` leaves its text on the clipboard after it has ended.

#include "xsession.h"
#include "zib_app.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace zib::e2e {
namespace {

struct Answer {
    int status = -1;
    QString out;
    QString err;
};

// zib with neither an X nor a Wayland display to reach; `wayland` names a Wayland display
// that is not there.
Answer withoutDisplay(const QStringList &arguments, const QString &wayland = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    if (!wayland.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    QProcess zib;
    zib.setProcessEnvironment(environment);
    zib.start(QStringLiteral(ZIB_BINARY), arguments);
    Answer run;
    if (!zib.waitForFinished(20000) || zib.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = zib.exitCode();
    run.out = QString::fromUtf8(zib.readAllStandardOutput());
    run.err = QString::fromUtf8(zib.readAllStandardError());
    return run;
}

TEST(CommandLine, AMissingWaylandDisplayIsNamedInOneLine) {
    const Answer run = withoutDisplay({}, QStringLiteral("/nonexistent/wayland-9"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.toStdString(),
              "zib: cannot reach the Wayland display /nonexistent/wayland-9\n");
}

TEST(CommandLine, AnswersWithoutADisplay) {
    const QString usage = QStringLiteral("Usage: zib [OPTION]\n");
    const struct {
        QStringList arguments;
        int status;
        QString out;  // the start of standard output
        int outLines; // -1: any number
        QString err;  // the start of standard error
    } cases[] = {
        {{"--help"}, 0, usage, -1, {}},
        {{"--version"}, 0, "zib 1.0.0.0\n", 1, {}},
        {{"--lookup", "lo antes posible"}, 0, "ASAP\tLo antes posible\n", 1, {}},
        {{"--lookup", "tiempo para ir al bano"}, 0, "BRB\tTiempo para ir al baño\n", 1, {}},
        {{"--lookup", "zzqx"}, 1, {}, 0, {}},
        {{"--list", "emoticons"}, 0, "Angel 1\t(A)\nAngel 2\t0:-)\n", 88, {}},
        {{"--list", "pictures"}, 0, "0\t:-)\n1\t:-O\n", 52, {}},
        {{"--list", "acronyms"}, 0, "!=\tDiferente\n", 306, {}},
        {{"--bogus"}, 2, {}, 0, "zib: unknown option '--bogus'\n" + usage},
        {{"--list", "caras"}, 2, {}, 0, "zib: '--list' takes emoticons, pictures or acronyms"},
        {{"--copy", "nada"}, 1, {}, 0, "zib: no emoticon, picture, acronym or meaning is 'nada'\n"},
        // These need the desktop, and say that it is missing.
        {{"--copy", "Beso"}, 1, {}, 0, "zib: no display"},
        {{"--show"}, 1, {}, 0, "zib: no display"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Answer run = withoutDisplay(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
        if (c.outLines >= 0) {
            EXPECT_EQ(run.out.count(QLatin1Char('\n')), c.outLines);
        }
        EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
        if (c.err.isEmpty()) {
            EXPECT_EQ(run.err, QString());
        }
    }
}

class Copy : public SessionTest {
protected:
    CommandResult copy(const QString &key) {
        return x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--copy"), key}, 15s);
    }
};

// Each copy is read back by another program once zib --copy has ended.
TEST_F(Copy, TheTextStaysOnTheClipboardAfterTheCommandEnded) {
    const struct {
        QString key;
        QString text;
    } cases[] = {
        {"Beso", ":-*"},
        {"22", "(L)"},
        {"lo antes posible", "ASAP"},
        {"CYA\tNos vemos", "Nos vemos"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const CommandResult r = copy(c.key);
        ASSERT_TRUE(r.status.success()) << r.status.toString().toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_EQ(x->clipboard(), c.text);
    }
}

TEST_F(Copy, AnUnknownKeyLeavesTheClipboardAlone) {
    x->setClipboard(QStringLiteral("texto de antes"));
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("texto de antes")));
    const CommandResult r = copy(QStringLiteral("Angel"));
    EXPECT_EQ(r.status.code, 1);
    EXPECT_EQ(r.err, QByteArray("zib: no emoticon, picture, acronym or meaning is 'Angel'\n"));
    EXPECT_EQ(x->clipboard(), QStringLiteral("texto de antes"));
}

} // namespace
} // namespace zib::e2e
