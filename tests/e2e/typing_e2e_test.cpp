// Typing on native Wayland: on headless sway, whose compositor offers virtual keyboards,
// `zib --copy KEY --paste` types the text into foot, the terminal that has the focus,
// through a keymap made for it, so a character of no layout (an emoji) arrives as an "ñ"
// does; where the compositor offers none (weston), one line says so and the status is 1.

#include "waylanddesktop.h"
#include "zib_app.h"

#include <QDir>
#include <QFile>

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
    EXPECT_TRUE(r.err.endsWith("no virtual keyboard (zwp_virtual_keyboard_v1)\n"))
        << r.err.constData();
}

} // namespace
} // namespace zib::e2e
