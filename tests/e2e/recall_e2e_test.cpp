// Search, recent entries and favourites as a user meets them: keys in the window, then a
// second run of zib that finds what the first one remembered, and the command line that
// reads the same files. The user's own rows take part in all of it.

#include "xsession.h"
#include "zib_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace zib::e2e {
namespace {

class Recall : public SessionTest {
protected:
    QString home() const { return x->directory() + QStringLiteral("/home"); }

    void writeConfig(const QString &name, const QByteArray &contents) {
        const QString folder = home() + QStringLiteral("/.config/zib");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Starts zib, waits for the end of its startup, and gives its window the keyboard.
    void launchAndFocus() {
        launch();
        ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
        ASSERT_TRUE(x->activate(window)) << "the window cannot have the focus";
    }

    ::testing::AssertionResult keysCopy(const QStringList &keys, const QString &text) {
        return e2e::keysCopy(*x, window, keys, text);
    }

    CommandResult zibCommand(const QStringList &arguments) {
        return x->run(QStringList{QStringLiteral(ZIB_BINARY)} + arguments, 15s);
    }

    void endZib() {
        zib->stop();
        zib = nullptr;
    }
};

TEST_F(Recall, SearchCopiesPinsAndANewRunFindsTheRecentAndTheFavouriteEntries) {
    writeConfig(QStringLiteral("emoticons.tsv"), "# mine\nGato feliz\t^._.^\n");
    launchAndFocus();
    const QStringList typeAsap = {"ctrl+f", "a", "s", "a", "p", "Return"};
    EXPECT_TRUE(keysCopy(typeAsap, QStringLiteral("Lo antes posible")));
    x->pressKeys({"ctrl+d"}); // pins the result that is selected
    EXPECT_TRUE(keysCopy({"Escape", "Down"}, QStringLiteral("0:-)")))
        << "Escape gives the keyboard back to the emoticon list";
    EXPECT_TRUE(
        keysCopy({"slash", "g", "a", "t", "o", "space", "f", "Return"}, QStringLiteral("^._.^")))
        << "the user's own emoticon is found";
    x->pressKeys({"Escape"});
    endZib();

    const CommandResult recent = zibCommand({"--list", "recent"});
    EXPECT_TRUE(recent.status.success()) << recent.err.toStdString();
    EXPECT_EQ(recent.out, QByteArray("Gato feliz\t^._.^\nAngel 2\t0:-)\nASAP\tLo antes posible\n"));
    const CommandResult favorites = zibCommand({"--list", "favorites"});
    EXPECT_TRUE(favorites.status.success()) << favorites.err.toStdString();
    EXPECT_EQ(favorites.out, QByteArray("ASAP\tLo antes posible\n"));
    const CommandResult lookup = zibCommand({"--lookup", "gato feliz"});
    // The user's row, then the emoji whose name and keywords hold both words.
    EXPECT_EQ(lookup.out, QByteArray("Gato feliz\t^._.^\ngato sonriendo\t😺\n"));

    launchAndFocus();
    // The empty field: the favourite first, then the recent entries that are not one.
    EXPECT_TRUE(keysCopy({"ctrl+f", "Return"}, QStringLiteral("Lo antes posible")));
    EXPECT_TRUE(keysCopy({"Down", "Return"}, QStringLiteral("^._.^")));
    EXPECT_TRUE(keysCopy({"Down", "Return"}, QStringLiteral("0:-)")));
    EXPECT_TRUE(zib->isRunning());
}

// An emoji found by a Spanish word, and a name with a typo, copied as the search lists them;
// the emoji is a recent entry as any other.
TEST_F(Recall, TheSearchFindsEmojiByTheirSpanishNamesAndForgivesATypo) {
    launchAndFocus();
    EXPECT_TRUE(keysCopy({"ctrl+f", "p", "e", "r", "r", "o", "Return"}, QString::fromUtf8("🐶")))
        << "\"perro\" is a keyword of the dog's face";
    EXPECT_TRUE(
        keysCopy({"ctrl+f", "c", "o", "r", "a", "z", "n", "Return"}, QStringLiteral("(L)")));
    endZib();
    const CommandResult recent = zibCommand({"--list", "recent"});
    EXPECT_EQ(recent.out, QByteArray("Corazon\t(L)\ncara de perro\t🐶\n"));
}

} // namespace
} // namespace zib::e2e
