#include "cli/arguments.h"
#include "cli/catalog.h"
#include "instance/channel.h"
#include "instance/runtimefolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <iostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using zib::cli::Command;

QStringList keys(const QList<zib::cli::Entry> &found) {
    QStringList out;
    for (const zib::cli::Entry &entry : found)
        out << entry.key;
    return out;
}

TEST(ArgumentParser, ReadsEachOptionAndRefusesWhatItDoesNotKnow) {
    const struct {
        QStringList arguments;
        Command::Kind kind;
        QString value;
        QString error; // a part of the message
    } cases[] = {
        {{}, Command::Window, {}, {}},
        {{"ignored-argument"}, Command::Window, {}, {}},
        {{"-"}, Command::Window, {}, {}},
        {{"--show"}, Command::Show, {}, {}},
        {{"--toggle"}, Command::Toggle, {}, {}},
        {{"--help"}, Command::Help, {}, {}},
        {{"-h"}, Command::Help, {}, {}},
        {{"--version"}, Command::Version, {}, {}},
        {{"--lookup", "asap"}, Command::Lookup, "asap", {}},
        {{"--lookup=lo antes posible"}, Command::Lookup, "lo antes posible", {}},
        {{"--lookup", "--show"}, Command::Lookup, "--show", {}},
        {{"--list", "acronyms"}, Command::List, "acronyms", {}},
        {{"--list=pictures"}, Command::List, "pictures", {}},
        {{"--copy", "Beso"}, Command::Copy, "Beso", {}},
        {{"--copy", "CYA\tNos vemos"}, Command::Copy, "CYA\tNos vemos", {}},
        {{"--bogus"}, Command::Invalid, {}, "unknown option '--bogus'"},
        {{"-x"}, Command::Invalid, {}, "unknown option '-x'"},
        {{"--lookup"}, Command::Invalid, {}, "'--lookup' needs a value"},
        {{"--lookup", ""}, Command::Invalid, {}, "not empty"},
        {{"--copy", "  "}, Command::Invalid, {}, "not empty"},
        {{"--list", "faces"}, Command::Invalid, {}, "not 'faces'"},
        {{"--list", "Acronyms"}, Command::Invalid, {}, "not 'Acronyms'"},
        {{"--show=yes"}, Command::Invalid, {}, "takes no value"},
        {{"--show", "--toggle"}, Command::Invalid, {}, "cannot be used together"},
        {{"--show", "extra"}, Command::Invalid, {}, "unexpected argument 'extra'"},
        {{"word", "--version"}, Command::Invalid, {}, "unexpected argument 'word'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char('|')).toStdString());
        const Command command = zib::cli::parseArguments(c.arguments);
        EXPECT_EQ(command.kind, c.kind) << command.error.toStdString();
        if (c.kind == Command::Invalid)
            EXPECT_TRUE(command.error.contains(c.error)) << command.error.toStdString();
        else
            EXPECT_EQ(command.value, c.value);
    }
}

TEST(Lookup, ExactMatchesComeFirstIgnoringCaseAndAccentsThenEntriesThatContainIt) {
    const struct {
        QString text;
        QStringList keys;
    } cases[] = {
        {"asap", {"ASAP"}},
        {"ASAP", {"ASAP"}},
        {"lo antes posible", {"ASAP"}},
        {"  Lo   ANTES posible ", {"ASAP"}},
        {"tiempo para ir al bano", {"BRB"}},
        {"Tiempo para ir al baño", {"BRB"}},
        {"CUÑADO", {"BIL"}},
        // One meaning on three rows, and one acronym on two: every row, in table order.
        {"adios por ahora", {"B4N", "BBN", "BFN"}},
        {"cya", {"CYA", "CYA"}},
        // The exact acronym before the emoticons that come earlier but only contain it.
        {"cu",
         {"CU", "Rollo de película", "Torta de cumpleaños", "ADN", "BIL", "CUL", "CUS", "CYA",
          "..."}},
        {"angel", {"Angel 1", "Angel 2"}},
        {"cara de gato", {"Cara de gato"}},
        {"zzqx", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QStringList found = keys(zib::cli::lookup(c.text));
        if (c.keys.endsWith(QStringLiteral("..."))) {
            EXPECT_EQ(found.mid(0, c.keys.size() - 1), c.keys.mid(0, c.keys.size() - 1));
            EXPECT_GT(found.size(), c.keys.size() - 1);
        } else {
            EXPECT_EQ(found, c.keys);
        }
    }
}

TEST(Lookup, TheCodeIsTheTextOfAnEmoticonAndTheMeaningThatOfAnAcronym) {
    EXPECT_EQ(zib::cli::lines(zib::cli::lookup(QStringLiteral("cara de gato"))),
              QStringLiteral("Cara de gato\t(@)\n"));
    EXPECT_EQ(zib::cli::lines(zib::cli::lookup(QStringLiteral("cya"))),
              QStringLiteral("CYA\tCuida tu trasero\nCYA\tNos vemos\n"));
}

TEST(Copy, EachKindOfKeyGivesTheTextAClickOnItCopies) {
    const struct {
        QString key;
        std::optional<QString> text;
    } cases[] = {
        {"Beso", ":-*"},
        {"beso", ":-*"},
        {"Enseñar los dientes", "8o|"},
        {"ensenar los dientes", "8o|"},
        {"22", "(L)"},
        {"0", ":-)"},
        {"51", ":-#"},
        {"asap", "Lo antes posible"},
        {"lo antes posible", "ASAP"},
        {"404", "No tengo ni idea"}, // an acronym, not a picture index
        // Repeated keys: the first row, as the meaning list picks it.
        {"adios por ahora", "B4N"},
        {"CYA", "Cuida tu trasero"},
        // A line of --list picks its own row.
        {"CYA\tNos vemos", "Nos vemos"},
        {"22\t(L)", "(L)"},
        {"Beso\t:-*", ":-*"},
        {"CYA\tDescarga", std::nullopt},
        {"52", std::nullopt},
        {"-1", std::nullopt},
        {"angel", std::nullopt}, // a part of a name is no key
        {"nada", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(zib::cli::copyText(c.key), c.text);
    }
}

TEST(Listing, EveryCatalogInTheWindowsOrderAsKeyTabText) {
    const struct {
        const char *name;
        qsizetype count;
        QString first;
        QString last;
    } cases[] = {
        {"emoticons", 88, "Angel 1\t(A)", {}},
        {"pictures", 52, "0\t:-)", "51\t:-#"},
        {"acronyms", 306, "!=\tDiferente", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto catalog = zib::cli::catalogNamed(QLatin1String(c.name));
        ASSERT_TRUE(catalog);
        const QStringList rows =
            zib::cli::lines(zib::cli::entries(*catalog)).split(QLatin1Char('\n'));
        ASSERT_EQ(rows.size(), c.count + 1); // each line ends with a newline
        EXPECT_EQ(rows.last(), QString());
        EXPECT_EQ(rows.first(), c.first);
        if (!c.last.isEmpty()) {
            EXPECT_EQ(rows.at(c.count - 1), c.last);
        }
    }
}

TEST(Channel, OnlyTheExactRequestLinesAreRequests) {
    using zib::instance::Request;
    EXPECT_EQ(zib::instance::parseRequest("show"), Request::Show);
    EXPECT_EQ(zib::instance::parseRequest("toggle"), Request::Toggle);
    const QByteArray lines[] = {"SHOW",   "show ",      " show",
                                "show\r", "show\nshow", "quit",
                                "",       "../show",    QByteArray("toggle\0", 7)};
    for (const QByteArray &line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(zib::instance::parseRequest(line), std::nullopt);
    }
    for (const Request request : {Request::Show, Request::Toggle})
        EXPECT_EQ(zib::instance::parseRequest(zib::instance::requestLine(request).chopped(1)),
                  request);
}

struct RuntimeFolder : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    void setMode(mode_t mode) const {
        ASSERT_EQ(chmod(QFile::encodeName(path()).constData(), mode), 0);
    }
};

TEST_F(RuntimeFolder, ASocketPerDisplayInsideAPrivateFolder) {
    setMode(0700);
    const zib::instance::Place place = zib::instance::placeFor(path(), QStringLiteral(":0"));
    EXPECT_TRUE(place.problem.isEmpty()) << place.problem.toStdString();
    EXPECT_TRUE(place.socket.startsWith(path() + QLatin1Char('/'))) << place.socket.toStdString();
    EXPECT_EQ(zib::instance::placeFor(path(), QStringLiteral(":0.0")).socket, place.socket);
    EXPECT_NE(zib::instance::placeFor(path(), QStringLiteral(":1")).socket, place.socket);
    EXPECT_NE(place.lock, place.socket);
    // No display name leads out of the folder.
    for (const QString display : {"../../tmp/x:0", "/tmp/launch-1/org.x:0", "a/b"}) {
        const QString socket = zib::instance::placeFor(path(), display).socket;
        EXPECT_EQ(QFileInfo(socket).absolutePath(), path()) << socket.toStdString();
    }
}

TEST_F(RuntimeFolder, NoSocketWhereOthersCouldReachIt) {
    const QString file = dir.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    const struct {
        const char *what;
        mode_t mode;
        QString folder;
        QString problem;
    } cases[] = {
        {"unset", 0700, QString(), "not set"},
        {"missing", 0700, dir.filePath(QStringLiteral("missing")), "no folder"},
        {"a file", 0700, file, "no folder"},
        {"open to the group", 0750, path(), "not private"},
        {"open to everyone", 0777, path(), "not private"},
        {"others may enter", 0701, path(), "not private"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setMode(c.mode);
        const zib::instance::Place place = zib::instance::placeFor(c.folder, QStringLiteral(":0"));
        EXPECT_TRUE(place.socket.isEmpty()) << place.socket.toStdString();
        EXPECT_TRUE(place.problem.contains(c.problem)) << place.problem.toStdString();
    }
    setMode(0700);
}

TEST_F(RuntimeFolder, WithoutTheVariableAPrivateFolderOfTheUserIsMadeOrRefused) {
    const std::string temp = QFile::encodeName(path()).toStdString();
    const zib::instance::RuntimeFolder made = zib::instance::privateRuntimeFolder(temp, "ana");
    EXPECT_EQ(made.path, temp + "/runtime-ana") << made.problem;
    struct stat info {};
    ASSERT_EQ(lstat(made.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // Found again as it was left.
    EXPECT_EQ(zib::instance::privateRuntimeFolder(temp, "ana").path, made.path);

    ASSERT_EQ(mkdir((temp + "/runtime-open").c_str(), 0700), 0);
    ASSERT_EQ(chmod((temp + "/runtime-open").c_str(), 0755), 0);
    ASSERT_EQ(symlink(made.path.c_str(), (temp + "/runtime-link").c_str()), 0);
    QFile(dir.filePath(QStringLiteral("runtime-file"))).open(QIODevice::WriteOnly);
    ASSERT_EQ(mkdir((temp + "/runtime-other").c_str(), 0700), 0);
    const bool foreignOwner =
        geteuid() == 0 && chown((temp + "/runtime-other").c_str(), 65534, 65534) == 0;
    const struct {
        const char *user;
        const char *problem;
    } refused[] = {
        {"open", "open to other users"},
        {"link", "no folder"}, // even a link to a private folder of the user
        {"file", "no folder"},
        {"other", "another user"},
        {"missing/below", "cannot make"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.user);
        if (std::string(c.user) == "other" && !foreignOwner) {
            std::cout << "not root: no folder of another user to refuse\n";
            continue;
        }
        const zib::instance::RuntimeFolder folder =
            zib::instance::privateRuntimeFolder(temp, c.user);
        EXPECT_TRUE(folder.path.empty()) << folder.path;
        EXPECT_NE(folder.problem.find(c.problem), std::string::npos) << folder.problem;
    }
}

} // namespace
