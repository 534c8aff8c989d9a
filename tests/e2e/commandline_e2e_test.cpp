// The real zib's command line: the options that need no display answer without one, before
// any window exists; `zib --copy` leaves its text on the clipboard after it has ended.

#include "xsession.h"
#include "zib_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace zib::e2e {
namespace {

struct Answer {
    int status = -1;
    QString out;
    QString err;
};

// zib with neither an X nor a Wayland display to reach; `wayland` names a Wayland display
// that is not there. Its home is `home`, or an empty one, so no file of the user's counts.
// `program` runs in its place, given the arguments, where a test needs a shell around it.
Answer withoutDisplay(const QStringList &arguments, const QString &wayland = {},
                      const QString &home = {},
                      const QString &program = QStringLiteral(ZIB_BINARY)) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        environment.remove(QLatin1String(name));
    const QTemporaryDir emptyHome;
    environment.insert(QStringLiteral("HOME"), home.isEmpty() ? emptyHome.path() : home);
    if (!wayland.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    QProcess zib;
    zib.setProcessEnvironment(environment);
    zib.start(program, arguments);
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
        // The emoji after the codes and acronyms at each rank, as --list emoji prints them.
        {{"--lookup", "corazón"}, 0, "Corazon\t(L)\n", -1, {}},
        {{"--lookup", "perro"},
         0,
         "cara de perro\t🐶\nperro\t🐕\nperro de servicio\t🐕‍🦺\ncaniche\t🐩\nperro "
         "guía\t🦮\nCara de perro\t(&&)\n",
         -1,
         {}},
        {{"--lookup", "sonrisas"}, 0, "Sonrisa\t:-)\n", -1, {}},
        {{"--list", "emoticons"}, 0, "Angel 1\t(A)\nAngel 2\t0:-)\n", 88, {}},
        {{"--list", "pictures"}, 0, "0\t:-)\n1\t:-O\n", 52, {}},
        {{"--list", "acronyms"}, 0, "!=\tDiferente\n", 306, {}},
        {{"--list", "emoji"},
         0,
         "cara sonriendo\t😀\ncara sonriendo con ojos grandes\t😃\n",
         3655,
         {}},
        {{"--bogus"}, 2, {}, 0, "zib: unknown option '--bogus'\n" + usage},
        {{"stray"}, 2, {}, 0, "zib: unexpected argument 'stray'\n" + usage},
        {{"--", "--show"}, 2, {}, 0, "zib: unexpected argument '--show'\n" + usage},
        {{"--lookup", "asap", "--"},
         0,
         "ASAP\tLo antes posible\ncontrol de pasaportes\t🛂\n",
         2,
         {}},
        {{"--list", "caras"},
         2,
         {},
         0,
         "zib: '--list' takes emoticons, pictures, acronyms, emoji, recent or favorites"},
        {{"--copy", "nada"},
         1,
         {},
         0,
         "zib: no emoticon, picture, acronym, meaning or emoji is 'nada'\n"},
        // These need the desktop, and say that it is missing.
        {{"--copy", "Beso"}, 1, {}, 0, "zib: no display"},
        {{"--show"}, 1, {}, 0, "zib: no display"},
        {{"--"}, 1, {}, 0, "zib: no display"},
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

// An output that cannot take the answer, a closed one or a full device, is named in one line on
// stderr and fails the command; a usage error ends with 2 even where it cannot be told.
TEST(CommandLine, AnOutputThatCannotBeWrittenIsNamed) {
    const QString badDescriptor = QStringLiteral("zib: cannot write the output: ") +
                                  QString::fromLocal8Bit(std::strerror(EBADF)) + "\n";
    const QString noSpace = QStringLiteral("zib: cannot write the output: ") +
                            QString::fromLocal8Bit(std::strerror(ENOSPC)) + "\n";
    const struct {
        QStringList arguments;
        const char *redirection;
        int status;
        QString err;
    } cases[] = {
        {{"--list", "acronyms"}, ">&-", 1, badDescriptor},
        {{"--list", "acronyms"}, ">/dev/full", 1, noSpace},
        {{"--list", "favorites"}, ">&-", 0, {}}, // an empty list writes nothing
        {{"--lookup", "asap"}, ">/dev/full", 1, noSpace},
        {{"--help"}, ">&-", 1, badDescriptor},
        {{"--version"}, ">/dev/full", 1, noSpace},
        {{"--doctor"}, ">/dev/full", 1, noSpace},
        {{"--bogus"}, "2>&-", 2, {}},
        {{"--bogus"}, "2>/dev/full", 2, {}},
        {{"stray"}, ">&- 2>&-", 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            (c.arguments.join(QLatin1Char(' ')) + QLatin1Char(' ') + c.redirection).toStdString());
        const Answer run = withoutDisplay(
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("exec \"$0\" \"$@\" %1").arg(QLatin1String(c.redirection)),
                        QStringLiteral(ZIB_BINARY)} +
                c.arguments,
            {}, {}, QStringLiteral("sh"));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err.toStdString(), c.err.toStdString());
    }
}

// Under a Latin-1 locale, made by localedef in a folder of the test's own: the argument comes
// in Latin-1 and the lines go out in it.
TEST(CommandLine, ArgumentsAndOutputFollowTheLocalesEncoding) {
    const QString locale = QStringLiteral("es_ES.ISO-8859-1");
    QTemporaryDir locales;
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("es_ES"), QStringLiteral("-f"),
                     QStringLiteral("ISO-8859-1"), locales.filePath(locale)});
    const bool made = localedef.waitForFinished(60000) &&
                      QFileInfo::exists(locales.filePath(locale + QStringLiteral("/LC_CTYPE")));
    if (!made)
        GTEST_SKIP() << "localedef could not make " << locale.toStdString() << ": "
                     << localedef.readAllStandardError().toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LOCPATH"), locales.path());
    environment.insert(QStringLiteral("LANG"), locale);
    const struct {
        const char *argument; // in Latin-1, as the locale's user types it
        QByteArray out;
        QByteArray err;
    } cases[] = {
        {"cu\xF1"
         "ado",
         "BIL\tCu\xF1"
         "ado\n",
         {}},
        {"tiempo para ir al ba\xF1o", "BRB\tTiempo para ir al ba\xF1o\n", {}},
        {"\xBF"
         "como?",
         "?\t\xBF"
         "como?\n",
         {}},
        {"\xF1\xF1\xF1", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        QProcess zib;
        zib.setProcessEnvironment(environment);
        // printf makes the bytes from octal escapes; QProcess would encode them as UTF-8.
        QString escaped;
        for (const char byte : QByteArray(c.argument))
            escaped += QStringLiteral("\\%1").arg(uint(static_cast<unsigned char>(byte)), 3, 8,
                                                  QLatin1Char('0'));
        zib.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" --lookup \"$(printf '%1')\"").arg(escaped),
                   QStringLiteral(ZIB_BINARY)});
        ASSERT_TRUE(zib.waitForStarted());
        zib.closeWriteChannel();
        ASSERT_TRUE(zib.waitForFinished(20000));
        EXPECT_EQ(zib.exitCode(), c.out.isEmpty() ? 1 : 0);
        EXPECT_EQ(zib.readAllStandardOutput(), c.out);
        EXPECT_EQ(zib.readAllStandardError(), c.err);
    }
}

// The user's own rows join the lookups and listings, each line that cannot be read told on
// stderr; the recent entries and favourites list what the files hold.
TEST(CommandLine, ReadsTheUsersOwnRowsAndLists) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(".config/zib") &&
                QDir(home.path()).mkpath(".local/state/zib"));
    const auto write = [&](const QString &path, const QByteArray &bytes) {
        QFile file(home.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(".config/zib/emoticons.tsv", "# mine\nGato feliz\t^._.^\nsin tab\nBeso\tx\n");
    write(".config/zib/favorites.tsv", "ASAP\tLo antes posible\n");
    write(".local/state/zib/recent.tsv", "not ours\n");
    const QString emoticons = home.filePath(".config/zib/emoticons.tsv");
    const QString recent = home.filePath(".local/state/zib/recent.tsv");
    const QString told = "zib: " + emoticons +
                         ":3: no tab between name and code; the line is "
                         "skipped\nzib: " +
                         emoticons +
                         ":4: \"Beso\" is a built-in emoticon; "
                         "the line is skipped\n";
    const struct {
        QStringList arguments;
        int status;
        QString out; // the end of standard output
        QString err;
    } cases[] = {
        {{"--list", "emoticons"}, 0, "Vaso de martini\t(D)\nGato feliz\t^._.^\n", told},
        {{"--lookup", "gato feliz"}, 0, "Gato feliz\t^._.^\ngato sonriendo\t😺\n", told},
        {{"--list", "favorites"}, 0, "ASAP\tLo antes posible\n", {}},
        {{"--list", "recent"},
         0,
         {},
         "zib: " + recent + ":1: not a line of a key, a tab and a text; the file is ignored\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Answer run = withoutDisplay(c.arguments, {}, home.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.out.endsWith(c.out)) << run.out.right(200).toStdString();
        EXPECT_EQ(run.err.toStdString(), c.err.toStdString());
    }
}

class Copy : public SessionTest {
protected:
    CommandResult copy(const QString &key) {
        return x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--copy"), key}, 15s);
    }
    // What another program reads after zib --copy with these arguments ended.
    std::optional<QString> copied(const QStringList &arguments) {
        const CommandResult r = x->run(
            QStringList{QStringLiteral(ZIB_BINARY), QStringLiteral("--copy")} + arguments, 15s);
        EXPECT_TRUE(r.status.success()) << r.status.toString().toStdString() << r.err.toStdString();
        return x->clipboard();
    }
    // The settings file of the session's home holds lines alone.
    void keepSettings(const QByteArray &lines) {
        const QString settings = x->directory() + QStringLiteral("/home/.config/zib/settings");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(lines), lines.size());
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
        // An emoji by its Spanish name, case and accents aside, or by its --list emoji line;
        // an emoticon's name that is an emoji's too still copies the emoticon's code.
        {"Cara Sonriendo con Aureola", "😇"},
        {"corazon rojo", "❤️"},
        {"Bandera: España\t🇪🇸", "🇪🇸"},
        {"Cara de perro", "(&&)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const CommandResult r = copy(c.key);
        ASSERT_TRUE(r.status.success()) << r.status.toString().toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_EQ(x->clipboard(), c.text);
    }
}

// --as for one copy, and "Copiar como" kept in the settings for every copy without it.
TEST_F(Copy, TheChoiceOfWhatACodeCopiesComesFromAsOrTheSettings) {
    EXPECT_EQ(copied({QStringLiteral("22"), QStringLiteral("--as"), QStringLiteral("emoji")}),
              QStringLiteral("❤️"));
    EXPECT_EQ(copied({QStringLiteral("Beso"), QStringLiteral("--as=both")}),
              QStringLiteral(":-* 😘"));
    keepSettings("copy-as=emoji\n");
    EXPECT_EQ(copied({QStringLiteral("Contar secretos")}), QStringLiteral("🤫"));
    EXPECT_EQ(copied({QStringLiteral("22"), QStringLiteral("--as"), QStringLiteral("code")}),
              QStringLiteral("(L)"));
    EXPECT_EQ(copied({QStringLiteral("asap")}), QStringLiteral("Lo antes posible"));
}

// The kept skin tone goes to an emoji that takes one, named or a code's; a form named with a
// tone of its own is copied as named.
TEST_F(Copy, TheKeptSkinToneGoesToTheEmojiThatTakeOne) {
    keepSettings("skin-tone=medium-dark\n");
    EXPECT_EQ(copied({QStringLiteral("mano saludando")}), QStringLiteral("👋🏾"));
    EXPECT_EQ(copied({QStringLiteral("mano saludando: tono de piel claro\t👋🏻")}),
              QStringLiteral("👋🏻"));
    EXPECT_EQ(copied({QStringLiteral("Pulgar hacia arriba"), QStringLiteral("--as=emoji")}),
              QStringLiteral("👍🏾"));
    EXPECT_EQ(copied({QStringLiteral("Pulgar hacia arriba")}), QStringLiteral("(Y)"));
}

TEST_F(Copy, AnUnknownKeyLeavesTheClipboardAlone) {
    x->setClipboard(QStringLiteral("texto de antes"));
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("texto de antes")));
    const CommandResult r = copy(QStringLiteral("Angel"));
    EXPECT_EQ(r.status.code, 1);
    EXPECT_EQ(r.err,
              QByteArray("zib: no emoticon, picture, acronym, meaning or emoji is 'Angel'\n"));
    EXPECT_EQ(x->clipboard(), QStringLiteral("texto de antes"));
}

} // namespace
} // namespace zib::e2e
