// A whole session of the window program built with AddressSanitizer and LeakSanitizer: the
// start, clicks, a search, a favourite, the user's file read again and the goodbye. Any
// report from zib-window, or from the keeper it leaves serving the clipboard, fails it.

#include "xsession.h"
#include "zib_app.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zib::e2e {
namespace {

constexpr QPoint kPaletteCell22(7 + 5 + 25 * 9 + 9, 122 + 5 + 25 * 1 + 9); // "(L)"
constexpr QPoint kCloseGlyph(340, 10);

class SanitizedSession : public SessionTest {
protected:
    QString reports() const { return x->directory() + QStringLiteral("/sanitizer"); }

    void writeEmoticons(const QByteArray &rows) {
        const QString folder = x->directory() + QStringLiteral("/home/.config/zib");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/emoticons.tsv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rows);
    }

    ::testing::AssertionResult keysCopy(const QStringList &keys, const QString &text) {
        return e2e::keysCopy(*x, window, keys, text);
    }

    // What the sanitizers wrote, one file a process that reported.
    QString reported() const {
        QString all;
        const QDir dir(x->directory());
        for (const QString &name : dir.entryList({QStringLiteral("sanitizer.*")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all +=
                    QStringLiteral("--- %1\n").arg(name) + QString::fromLocal8Bit(file.readAll());
        }
        return all;
    }
};

TEST_F(SanitizedSession, FromStartToGoodbyeReportsNothing) {
    writeEmoticons("Gato feliz\t^._.^\n");
    const QString logTo = QStringLiteral(":log_path=") + reports();
    zib = &x->start(QStringLiteral("zib"),
                    {QStringLiteral("env"),
                     QStringLiteral("ASAN_OPTIONS=detect_leaks=1:halt_on_error=1") + logTo,
                     QStringLiteral("LSAN_OPTIONS=suppressions=" ZIB_LSAN_SUPPRESSIONS),
                     QStringLiteral("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1") + logTo,
                     QStringLiteral(ZIB_BINARY)});
    window = waitForMainWindow(*x, *zib, 60s);
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));

    x->click(window, clientToWindow(kPaletteCell22));
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(L)")));
    EXPECT_TRUE(
        keysCopy({"ctrl+f", "a", "s", "a", "p", "Return"}, QStringLiteral("Lo antes posible")));
    x->pressKeys({"ctrl+d"}); // the selected result becomes a favourite
    EXPECT_TRUE(keysCopy({"Escape", "Down"}, QStringLiteral("0:-)")));

    // A row added while zib runs is read again and found.
    writeEmoticons("Gato feliz\t^._.^\nOsito\t(osito)\n");
    EXPECT_TRUE(waitFor(
        [&] {
            return keysCopy({"ctrl+f", "o", "s", "i", "t", "o", "Return", "Escape"},
                            QStringLiteral("(osito)"));
        },
        30s, 500ms))
        << "the new row was not found";

    x->click(window, clientToWindow(kCloseGlyph));
    const WindowId box = waitForWindowTitled(*x, *zib, QStringLiteral(" Dr. Vorlund's ZIB"), 30s);
    ASSERT_TRUE(x->activate(box)) << "the box cannot have the focus";
    x->pressKeys({QStringLiteral("Return")});
    const auto status = zib->waitForExit(60s);
    ASSERT_TRUE(status) << "zib did not end";
    EXPECT_TRUE(status->success()) << status->toString().toStdString();

    // The keeper serves the last copy until another program copies, then ends and reports.
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(osito)")));
    x->setClipboard(QStringLiteral("otra cosa"));
    EXPECT_TRUE(waitFor([&] { return keepers(*x).empty(); }, 30s)) << "the keeper did not end";
    EXPECT_EQ(reported().toStdString(), "");
}

} // namespace
} // namespace zib::e2e
