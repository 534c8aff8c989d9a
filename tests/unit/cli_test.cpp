// The command line without a display: the option parser, the search over the catalogs, the
// keys --copy takes, the listings, the locale's encoding and the channel's place and lines.

#include "catalogs/search.h"
#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/encoding.h"
#include "cli/usercopy.h"
#include "instance/handover.h"
#include "instance/place.h"
#include "instance/runtimefolder.h"
#include "userstate/settings.h"
#include "userstate/userdata.h"
#include "userstate/userrows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using zib::cli::Command;
using zib::search::Rank;

std::vector<std::string> keys(const std::vector<zib::search::Found> &found) {
    std::vector<std::string> out;
    for (const zib::search::Found &f : found)
        out.emplace_back(f.entry->key);
    return out;
}

// What the parser makes of a command line: the command, its value or a part of its error
// message, and whether the copy is pasted too.
struct ParseCase {
    // The words after the program's name: an empty list stands for a bare call, which the first
    // row of the table below expects to be Command::Window.
    std::vector<std::string> arguments;
    Command::Kind kind;
    // Compared only when the kind is not Command::Invalid; a refused command line has only its
    // message checked.
    std::string value;
    std::string error; // the message, or a part of it
    // Has a default so that rows about other options can leave it out and still require that
    // nothing is pasted.
    bool paste = false;
};

// Runs each row through parseArguments under a trace that joins the words with "|", so an empty or
// blank word stays visible when a row fails: "--copy" and two blanks read as "--copy|  |".
void expectParsed(const std::vector<ParseCase> &cases) {
    for (const auto &c : cases) {
        std::string trace;
        for (const std::string &a : c.arguments)
            trace += a + "|";
        SCOPED_TRACE(trace);
        const Command command = zib::cli::parseArguments(c.arguments);
        EXPECT_EQ(command.kind, c.kind) << command.error;
        // The message is matched by a part of it, so rows need not repeat the full wording. An
        // empty part is found in any message, so a row that expects Command::Invalid has to name
        // some text to check more than the kind.
        if (c.kind == Command::Invalid) {
            EXPECT_NE(command.error.find(c.error), std::string::npos) << command.error;
        } else {
            EXPECT_EQ(command.value, c.value);
            EXPECT_EQ(command.paste, c.paste);
        }
    }
}

TEST(ArgumentParser, ReadsEachOptionAndRefusesWhatItDoesNotKnow) {
    // The rows fix an order of reading: an option that takes a value claims the next word before
    // that word is looked at as an option, which is why "--lookup --show" looks up "--show" and
    // "--copy --" copies "--". Only a "--" that no option has claimed ends the options, and a word
    // after it is refused even when it spells a known option.
    expectParsed({
        {{}, Command::Window, {}, {}},
        {{"--"}, Command::Window, {}, {}},
        {{"--show"}, Command::Show, {}, {}},
        {{"--toggle", "--"}, Command::Toggle, {}, {}},
        {{"--hidden"}, Command::Hidden, {}, {}},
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
        // An option's value is the next word, even "--".
        {{"--copy", "--"}, Command::Copy, "--", {}},
        {{"--bogus"}, Command::Invalid, {}, "unknown option '--bogus'"},
        {{"-x"}, Command::Invalid, {}, "unknown option '-x'"},
        {{"--lookup"}, Command::Invalid, {}, "'--lookup' needs a value"},
        {{"--lookup", ""}, Command::Invalid, {}, "not empty"},
        {{"--copy", "  "}, Command::Invalid, {}, "not empty"},
        {{"--list", "recent"}, Command::List, "recent", {}},
        {{"--list=favorites"}, Command::List, "favorites", {}},
        {{"--list", "faces"}, Command::Invalid, {}, "not 'faces'"},
        {{"--list", "Acronyms"}, Command::Invalid, {}, "not 'Acronyms'"},
        {{"--show=yes"}, Command::Invalid, {}, "takes no value"},
        {{"--show", "--toggle"}, Command::Invalid, {}, "cannot be used together"},
        {{"--hidden", "--show"}, Command::Invalid, {}, "cannot be used together"},
        // A word that is no option nor an option's value.
        {{"foo"}, Command::Invalid, {}, "unexpected argument 'foo'"},
        {{"-"}, Command::Invalid, {}, "unexpected argument '-'"},
        {{"--show", "extra"}, Command::Invalid, {}, "unexpected argument 'extra'"},
        {{"word", "--version"}, Command::Invalid, {}, "unexpected argument 'word'"},
        // After "--" nothing is an option.
        {{"--", "--show"}, Command::Invalid, {}, "unexpected argument '--show'"},
        {{"--lookup", "asap", "--", "x"}, Command::Invalid, {}, "unexpected argument 'x'"},
    });
}

TEST(ArgumentParser, PasteGoesWithCopyOnEitherSide) {
    // The flag may stand before or after --copy, so it can be judged only once the whole line is
    // read: "--paste" alone and "--paste --show" are refused for the lack of a copy, not for their
    // order. Following "--copy" directly it is the key, and the paste flag stays false.
    expectParsed({
        {{"--paste", "--copy", "EOD"}, Command::Copy, "EOD", {}, true},
        {{"--copy", "EOD", "--paste"}, Command::Copy, "EOD", {}, true},
        {{"--copy", "EOD"}, Command::Copy, "EOD", {}, false},
        // The word after --copy is its key, whatever it looks like.
        {{"--copy", "--paste"}, Command::Copy, "--paste", {}, false},
        {{"--paste"}, Command::Invalid, {}, "'--paste' goes with '--copy KEY'"},
        {{"--paste", "--show"}, Command::Invalid, {}, "'--paste' goes with '--copy KEY'"},
        {{"--paste=yes", "--copy", "EOD"}, Command::Invalid, {}, "'--paste' takes no value"},
        {{"--copy", "EOD", "--", "--paste"}, Command::Invalid, {}, "unexpected argument"},
    });
}

TEST(ArgumentParser, AsGoesWithCopyAndTakesCodeEmojiOrBoth) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<zib::CopyAs> as;
        std::string error;
    } cases[] = {
        {{"--copy", "Beso", "--as", "emoji"}, zib::CopyAs::Emoji, {}},
        {{"--as=both", "--copy", "Beso"}, zib::CopyAs::Both, {}},
        {{"--copy", "Beso", "--as", "code", "--paste"}, zib::CopyAs::Code, {}},
        {{"--copy", "Beso"}, std::nullopt, {}},
        {{"--copy", "Beso", "--as", "picture"}, {}, "'--as' takes code, emoji or both"},
        {{"--copy", "Beso", "--as"}, {}, "'--as' needs a value"},
        {{"--as", "emoji"}, {}, "'--as' goes with '--copy KEY'"},
        {{"--list", "emoji", "--as", "emoji"}, {}, "'--as' goes with '--copy KEY'"},
    };
    for (const auto &c : cases) {
        const Command command = zib::cli::parseArguments(c.arguments);
        SCOPED_TRACE(c.arguments.back());
        if (c.error.empty()) {
            EXPECT_EQ(command.kind, Command::Copy) << command.error;
            EXPECT_EQ(command.copyAs, c.as);
        } else {
            EXPECT_EQ(command.kind, Command::Invalid);
            EXPECT_NE(command.error.find(c.error), std::string::npos) << command.error;
        }
    }
}

namespace {

struct CopyCase {
    std::vector<std::string> arguments;
    std::string text; // what the keeper is given
};

// What zib --copy with these arguments hands to the keeper, over the files of paths, and
// what it told on stderr.
std::string copiedBy(const zib::UserPaths &paths, const std::vector<std::string> &arguments,
                     std::string *told = nullptr) {
    std::string text;
    const zib::cli::LocaleEncoding encoding;
    std::FILE *err = std::tmpfile();
    EXPECT_TRUE(err);
    if (!err)
        return text;
    const std::optional<int> status = zib::cli::runWithoutDisplay(
        zib::cli::parseArguments(arguments), stdout, err, encoding, paths, text);
    EXPECT_FALSE(status) << *status;
    std::rewind(err);
    std::string said;
    for (int ch = std::fgetc(err); ch != EOF; ch = std::fgetc(err))
        said += char(ch);
    std::fclose(err);
    if (told)
        *told = said;
    else
        EXPECT_EQ(said, "");
    return text;
}

} // namespace

// --copy gives the text "Copiar como" keeps, or the one --as asks for; an entry without an
// emoji gives its own text either way.
TEST(Copy, TheKeptChoiceOrTheOptionDecidesWhatACodeCopies) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const zib::UserPaths paths{home.filePath("config").toStdString(),
                               home.filePath("state").toStdString()};
    EXPECT_EQ(copiedBy(paths, {"--copy", "Contar secretos"}), ":-*");
    EXPECT_EQ(copiedBy(paths, {"--copy", "Contar secretos", "--as", "both"}), ":-* 🤫");
    std::string error;
    ASSERT_TRUE(zib::settings::Settings(paths.settings()).setCopyAs(zib::CopyAs::Emoji, error))
        << error;
    const CopyCase cases[] = {
        {{"--copy", "Contar secretos"}, "🤫"},
        {{"--copy", "Beso"}, "😘"}, // the same code, the row's own emoji
        {{"--copy", "22\t(L)"}, "❤️"},
        {{"--copy", "22", "--as", "code"}, "(L)"},
        {{"--copy", "Beso", "--as", "both"}, ":-* 😘"},
        {{"--copy", "asap"}, "Lo antes posible"},
        {{"--copy", "corazon rojo", "--as", "both"}, "❤️"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(copiedBy(paths, c.arguments), c.text) << c.arguments[1];
}

// With a kept skin tone, an emoji that takes one is copied with it, as the window copies it:
// by its name, its line, or as a code's emoji; a form with its own tone is copied as named.
TEST(Copy, TheKeptSkinToneGoesToTheEmojiThatTakeOne) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const zib::UserPaths paths{home.filePath("config").toStdString(),
                               home.filePath("state").toStdString()};
    std::string error;
    ASSERT_TRUE(
        zib::settings::Settings(paths.settings()).setSkinTone(zib::emoji::Tone::Medium, error))
        << error;
    const CopyCase cases[] = {
        {{"--copy", "mano saludando"}, "👋🏽"},
        {{"--copy", "mano saludando\t👋"}, "👋🏽"},
        {{"--copy", "Mano Saludando: tono de piel claro"}, "👋🏻"},
        {{"--copy", "mano saludando: tono de piel oscuro\t👋🏿"}, "👋🏿"},
        {{"--copy", "apretón de manos"}, "🤝🏽"},
        {{"--copy", "cara sonriendo con aureola"}, "😇"},
        {{"--copy", "13"}, "(Y)"},
        {{"--copy", "13", "--as", "emoji"}, "👍🏽"},
        {{"--copy", "Pulgar hacia abajo", "--as", "both"}, "(N) 👎🏽"},
        {{"--copy", "Beso", "--as", "emoji"}, "😘"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(copiedBy(paths, c.arguments), c.text) << c.arguments[1];

    // Settings that cannot be read leave every choice at its default, told once.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(paths.settings())));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(paths.settings())));
    for (const char *key : {"mano saludando", "13"}) {
        std::string told;
        EXPECT_EQ(copiedBy(paths, {"--copy", key}, &told), key[0] == '1' ? "(Y)" : "👋");
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    }
}

TEST(ArgumentParser, MessagesQuoteAFewDozenCharactersOfWhatWasTyped) {
    const std::string huge(100 * 1024, 'k');
    // One long word for each of three messages: an unknown option, an unexpected argument and a
    // bad list name. The first element spells out its type because the type of the braced list is
    // deduced from it; the bare braces after it could not supply one.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--" + huge}, {huge}, {"--list", huge}}) {
        const Command command = zib::cli::parseArguments(arguments);
        ASSERT_EQ(command.kind, Command::Invalid);
        // The bound covers the whole message, the fixed wording as well as the quoted part, for a
        // word of 102400 characters.
        EXPECT_LT(command.error.size(), 128u) << command.error.substr(0, 200);
        // The dots stand inside the closing quote, which shows that the word was cut and not
        // merely followed by dots.
        EXPECT_NE(command.error.find("kkk...'"), std::string::npos) << command.error;
    }
    // Cut between characters, never inside one.
    std::string enes;
    // Fifty letters of two bytes each make 100 bytes. The first 80 bytes are 40 whole letters,
    // which is what stays before the dots; a text of exactly 80 bytes is quoted whole and gets no
    // dots.
    for (int i = 0; i < 50; ++i)
        enes += "\xC3\xB1"; // ñ
    EXPECT_EQ(zib::cli::quoted(enes), "'" + enes.substr(0, 80) + "...'");
    EXPECT_EQ(zib::cli::quoted(enes.substr(0, 80)), "'" + enes.substr(0, 80) + "'");
}

TEST(Search, ExactThenPrefixThenWordPrefixThenSubstringIgnoringCaseAndAccents) {
    // The literal for "CUÑADO" is split after \x91 because a hexadecimal escape takes every hex
    // digit that follows, and the A and D of "ADO" would be read as part of it. "baño" needs no
    // split, as o is no hex digit.
    const struct {
        const char *query;
        std::vector<std::string> keys; // all of them, in order
    } cases[] = {
        {"asap", {"ASAP"}},
        {"ASAP", {"ASAP"}},
        {"lo antes posible", {"ASAP"}},
        {"  Lo   ANTES posible ", {"ASAP"}},
        {"tiempo para ir al bano", {"BRB"}},
        {"Tiempo para ir al ba\xC3\xB1o", {"BRB"}},
        {"CU\xC3\x91"
         "ADO",
         {"BIL"}},
        // One meaning on three rows, and one acronym on two: every row, in table order.
        {"adios por ahora", {"B4N", "BBN", "BFN"}},
        {"cya", {"CYA", "CYA"}},
        {"angel", {"Angel 1", "Angel 2"}},
        {"cara de gato", {"Cara de gato"}},
        {"zzqx", {}},
        {"", {}},
        {"   ", {}},
    };
    // Searches with the default choice of catalogs, which leaves pictures out. The whole list is
    // compared, so an extra row fails as surely as a missing one, and empty or blank queries must
    // give no rows instead of all of them.
    for (const auto &c : cases)
        EXPECT_EQ(keys(zib::search::find(c.query)), c.keys) << c.query;
}

TEST(Search, EachRowAtItsBestRankInTheWindowsOrder) {
    // "cu": the acronym CU itself; meanings that start with it ("Cuñado"); a word that does
    // ("Torta de cumpleaños", "En cualquier caso"); and one that only contains it
    // ("Rollo de película").
    const std::vector<zib::search::Found> found = zib::search::find("cu");
    const auto rankOf = [&](std::string_view key) -> std::optional<Rank> {
        for (const zib::search::Found &f : found)
            if (f.entry->key == key)
                return f.rank;
        return std::nullopt;
    };
    EXPECT_EQ(rankOf("CU"), Rank::Exact);
    EXPECT_EQ(rankOf("BIL"), Rank::Prefix);
    EXPECT_EQ(rankOf("Torta de cumpleaños"), Rank::WordPrefix);
    EXPECT_EQ(rankOf("IAC"), Rank::WordPrefix);
    EXPECT_EQ(rankOf("Rollo de película"), Rank::Substring);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().entry->key, "CU");

    // Ranks never go back; within one, emoticons before acronyms and rows in table order;
    // no row twice.
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 1; i < found.size(); ++i) {
        const zib::search::Found &a = found[i - 1], &b = found[i];
        ASSERT_LE(a.rank, b.rank) << b.entry->key;
        if (a.rank == b.rank) {
            EXPECT_LT(std::pair(int(a.entry->kind), a.entry->row),
                      std::pair(int(b.entry->kind), b.entry->row))
                << a.entry->key << " / " << b.entry->key;
        }
    }
    for (const zib::search::Found &f : found)
        EXPECT_TRUE(seen.insert({int(f.entry->kind), f.entry->row}).second) << f.entry->key;
}

TEST(Search, PicturesByWhatTheyShowWhenAsked) {
    EXPECT_TRUE(zib::search::find("murcielago").empty()) << "pictures are left out by default";
    const auto found = zib::search::find("murcielago", {false, true, false});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entry->kind, zib::Entry::Kind::Picture);
    EXPECT_EQ(found[0].entry->key, "20");
    EXPECT_EQ(found[0].entry->copied, ":-[");
    EXPECT_EQ(keys(zib::search::find("corazon", {false, true, false})),
              (std::vector<std::string>{"22", "23"}));
}

TEST(Search, TheCodeIsTheTextOfAnEmoticonAndTheMeaningThatOfAnAcronym) {
    const auto found = zib::search::find("cara de gato");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(zib::line(*found[0].entry), "Cara de gato\t(@)");
    const auto cya = zib::search::find("cya");
    ASSERT_EQ(cya.size(), 2u);
    EXPECT_EQ(zib::line(*cya[0].entry), "CYA\tCuida tu trasero");
    EXPECT_EQ(zib::line(*cya[1].entry), "CYA\tNos vemos");
}

TEST(Copy, EachKindOfKeyGivesTheTextAClickOnItCopies) {
    // An absent text means that no row answers to the key, which is not the same as a row with an
    // empty text. Acronyms work both ways: "asap" gives the meaning and "lo antes posible" gives
    // the acronym. Picture indexes run from 0 to 51, so "52" finds nothing. A line must match in
    // both halves: "CYA" with "Descarga" gives nothing and does not fall back to the first CYA.
    const struct {
        std::string key;
        std::optional<std::string_view> text;
    } cases[] = {
        {"Beso", ":-*"},
        {"beso", ":-*"},
        {"Ense\xC3\xB1"
         "ar los dientes",
         "8o|"},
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
    for (const auto &c : cases)
        EXPECT_EQ(zib::search::copyText(c.key), c.text) << c.key;
}

// The user's rows: after the built-in ones in every list and result, and never in the way of
// what a built-in key copies.
TEST(Search, FindsAndCopiesTheUsersRowsAfterTheBuiltInOnes) {
    zib::Problems problems;
    const zib::UserTable emoticons = zib::parseUserTable(
        zib::Entry::Kind::Emoticon, "e.tsv", "Gato feliz\t^._.^\nASAP\t(asap)\n", problems);
    const zib::UserTable acronyms =
        zib::parseUserTable(zib::Entry::Kind::Acronym, "a.tsv",
                            "TQM\tTe quiero muchisimo\nYA\tLo antes posible\n", problems);
    const zib::Catalogs catalogs =
        zib::mergeCatalogs(zib::search::builtinTables(), emoticons, acronyms, problems);
    ASSERT_EQ(problems, zib::Problems{});

    EXPECT_EQ(keys(zib::search::find("gato", {}, catalogs)),
              (std::vector<std::string>{"Gato feliz", "Cara de gato"}));
    EXPECT_EQ(keys(zib::search::find("asap", {}, catalogs)),
              (std::vector<std::string>{"ASAP", "ASAP"}));
    const auto byMeaning = zib::search::find("quiero muchisimo", {}, catalogs);
    ASSERT_EQ(keys(byMeaning), std::vector<std::string>{"TQM"});
    EXPECT_TRUE(byMeaning[0].byMeaning);
    EXPECT_FALSE(zib::search::find("tqm", {}, catalogs)[0].byMeaning);
    EXPECT_EQ(zib::line(zib::search::entries(zib::Entry::Kind::Emoticon, catalogs).back()),
              "ASAP\t(asap)");

    const struct {
        std::string key;
        std::optional<std::string_view> text;
    } cases[] = {
        {"gato feliz", "^._.^"},
        {"asap", "Lo antes posible"}, // the built-in acronym before the user's emoticon
        {"ASAP\t(asap)", "(asap)"},   // which its line still picks
        {"lo antes posible", "ASAP"}, // the built-in row first
        {"YA\tLo antes posible", "Lo antes posible"},
        {"Lo antes posible\tYA", "YA"}, // a line of a meaning picked, as the recent list keeps it
        {"te quiero muchisimo", "TQM"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zib::search::copyText(c.key, catalogs), c.text) << c.key;
    EXPECT_EQ(zib::search::copyText("gato feliz"), std::nullopt) << "the built-in tables alone";
}

// The user's rows merged as the window and --lookup merge them.
zib::Catalogs mergedCatalogs(const zib::UserPaths &paths) {
    zib::Problems problems;
    return zib::mergeCatalogs(
        zib::search::builtinTables(),
        zib::readUserTable(zib::Entry::Kind::Emoticon, paths.emoticons(), problems),
        zib::readUserTable(zib::Entry::Kind::Acronym, paths.acronyms(), problems), problems,
        zib::MergeDepth::Indexed);
}

class UsersFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir().mkpath(m_home.filePath("config/zib")));
    }
    void write(const std::string &path, const std::string &bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }
    // The outcome of copyFromUserRows, which must agree with what the merged catalogs copy.
    zib::cli::UserCopy::Outcome copied(std::string_view key) {
        EXPECT_EQ(zib::search::copyText(key), std::nullopt) << key << " is a built-in key";
        if (!m_merged)
            m_merged = mergedCatalogs(paths);
        const zib::cli::UserCopy found = zib::cli::copyFromUserRows(key, paths);
        const auto text = zib::search::copyText(key, *m_merged);
        const auto merged = text ? std::optional<std::string>(*text) : std::nullopt;
        if (found.outcome == zib::cli::UserCopy::Found) {
            EXPECT_EQ(std::optional<std::string>(found.text), merged) << key;
        } else if (found.outcome == zib::cli::UserCopy::None) {
            EXPECT_EQ(merged, std::nullopt) << key;
        }
        return found.outcome;
    }

    QTemporaryDir m_home;
    std::optional<zib::Catalogs> m_merged; // made at the first copy, once the files are written
    const zib::UserPaths paths{m_home.filePath("config").toStdString(),
                               m_home.filePath("state").toStdString()};
};

// A user's key is found by reading the files only as far as its row, and copies what the
// merged catalogs copy: the first row that folds alike, the lines the merge leaves out left
// out, an emoticon's name before an acronym, an acronym before a meaning.
TEST_F(UsersFiles, AKeyCopiesWhatTheMergedCatalogsCopy) {
    write(paths.emoticons(), "\xEF\xBB\xBF"
                             "Primera\t(1)\n"
                             "#gato comentado\t#c\n"
                             "Gato feliz\t^._.^\tmore\n" // two tabs: left out
                             "  Gato   FELIZ \t ^-^ \r\n"
                             "gato feliz\t(second)\n" // taken by the line before
                             "Árbol\t(T)\n"
                             "Pingüino\t<(\")\n"
                             "Doble\t:D\n"
                             "Sin código\t   \n"
                             "Último\t(u)");
    write(paths.acronyms(), "DOBLE\tDos veces\n"
                            "HTH\tEspero que ayude\n"
                            "QTAL\tQue tal\n"
                            "ZZZ\tMe duermo\n"
                            "MD\tMe duermo\n"
                            "TRQ\tTranquilo\n");
    using Outcome = zib::cli::UserCopy::Outcome;
    const struct {
        const char *key;
        Outcome outcome;
    } cases[] = {
        {"primera", Outcome::Found},    // after the byte order mark
        {"gato feliz", Outcome::Found}, // ^-^: the first line the merge reads
        {"arbol", Outcome::Found},          {"PINGUINO", Outcome::Found},
        {"doble", Outcome::Found}, // the emoticon before the acronym
        {"qtal", Outcome::Found},           {"trq", Outcome::Found},
        {"ultimo", Outcome::Found},    // the last line, with no newline
        {"sin código", Outcome::None}, // an empty code: left out
        {"#gato comentado", Outcome::None}, {"ninguna fila", Outcome::None},
        {"me duermo", Outcome::Undecided}, // a meaning: the merge tells which row stands
        {"Tranquilo", Outcome::Undecided},  {"QTAL\tQue tal", Outcome::Undecided}, // a listed line
    };
    for (const auto &c : cases)
        EXPECT_EQ(copied(c.key), c.outcome) << c.key;
    EXPECT_EQ(zib::cli::copyFromUserRows("gato feliz", paths).text, "^-^");
    EXPECT_EQ(zib::search::copyText("me duermo", *m_merged), "ZZZ");
}

// Tables larger than what is read at once: rows that straddle two reads, and a line far too
// long to be a row, which is passed over whole.
TEST_F(UsersFiles, LargeTablesAreReadInParts) {
    std::string emoticons = std::string(300 * 1024, 'x') + "\tlong\nlargo\tno\n";
    std::string acronyms;
    std::vector<std::string> keys;
    for (int row = 0; row < 2000; ++row) {
        keys.push_back("Fila número " + std::to_string(row));
        emoticons += keys.back() + "\tcódigo de la fila " + std::to_string(row) + "\n";
        acronyms += "A" + std::to_string(row) + "\tsignificado " + std::to_string(row) + "\n";
    }
    write(paths.emoticons(), emoticons);
    write(paths.acronyms(), acronyms);
    for (const std::string &key : keys)
        ASSERT_EQ(copied(key), zib::cli::UserCopy::Found) << key;
    EXPECT_EQ(copied("largo"), zib::cli::UserCopy::Found);
    EXPECT_EQ(copied("a1999"), zib::cli::UserCopy::Found);
    EXPECT_EQ(copied(std::string(300 * 1024, 'x')), zib::cli::UserCopy::None);
}

// No files at all: nothing to copy.
TEST_F(UsersFiles, MissingFilesCopyNothing) {
    EXPECT_EQ(copied("gato feliz"), zib::cli::UserCopy::None);
}

// Each command reads the user's files its answer needs and no other: a built-in key copies
// without a user file read, a list reads its own catalog's file, a lookup both. A file read
// tells its faulty lines on stderr, so what is told shows what was read.
TEST(Commands, ReadOnlyTheUsersFilesTheirAnswerNeeds) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const zib::UserPaths paths{home.filePath("config").toStdString(),
                               home.filePath("state").toStdString()};
    ASSERT_TRUE(QDir().mkpath(home.filePath("config")));
    const auto write = [](const std::string &path, const QByteArray &bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(paths.emoticons(), "Gato feliz\t^._.^\nno tab\n");
    write(paths.acronyms(), "TQM\tTe quiero muchisimo\nno tab\n");
    const std::string emoticonsTold =
        "zib: " + paths.emoticons() + ":2: no tab between name and code; the line is skipped\n";
    const std::string acronymsTold =
        "zib: " + paths.acronyms() +
        ":2: no tab between acronym and meaning; the line is skipped\n";
    const struct {
        std::vector<std::string> arguments;
        std::string copied; // what --copy hands over
        std::string told;
    } cases[] = {
        {{"--copy", "Beso"}, ":-*", ""},
        {{"--copy", "CYA\tNos vemos"}, "Nos vemos", ""},
        // A user's key is read only as far as its row, and a key found tells nothing.
        {{"--copy", "gato feliz"}, "^._.^", ""},
        // A meaning's row stands only where no row before took its acronym: the whole merge.
        {{"--copy", "te quiero muchisimo"}, "TQM", emoticonsTold + acronymsTold},
        {{"--copy", "corazon rojo"}, "\u2764\uFE0F", ""},
        // A key that nothing copies tells every faulty line: one may be the row meant.
        {{"--copy", "gato triste"},
         "",
         emoticonsTold + acronymsTold +
             "zib: no emoticon, picture, acronym, meaning or emoji is 'gato triste'\n"},
        {{"--list", "emoticons"}, "", emoticonsTold},
        {{"--list", "acronyms"}, "", acronymsTold},
        {{"--list", "pictures"}, "", ""},
        {{"--lookup", "tqm"}, "", emoticonsTold + acronymsTold},
    };
    const zib::cli::LocaleEncoding utf8("UTF-8");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        std::FILE *out = std::tmpfile();
        std::FILE *err = std::tmpfile();
        ASSERT_TRUE(out && err);
        std::string copied;
        const std::optional<int> status = zib::cli::runWithoutDisplay(
            zib::cli::parseArguments(c.arguments), out, err, utf8, paths, copied);
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(status.has_value(), c.copied.empty()) << "a copy goes on to the keeper";
        std::rewind(err);
        std::string told;
        for (int ch = std::fgetc(err); ch != EOF; ch = std::fgetc(err))
            told += char(ch);
        EXPECT_EQ(told, c.told);
        std::fclose(out);
        std::fclose(err);
    }
}

// A word typed with a typo that a later row holds as typed forgives no typo: a row found by
// that typo before the later row was met is taken back.
TEST(Search, ATypoIsForgivenOnlyForAWordNoRowHoldsAsTyped) {
    const auto catalogsWith = [](const char *acronyms) {
        zib::Problems problems;
        const zib::UserTable emoticons = zib::parseUserTable(zib::Entry::Kind::Emoticon, "e.tsv",
                                                             "Zorbas feliz\t:z\n", problems);
        const zib::UserTable userAcronyms =
            zib::parseUserTable(zib::Entry::Kind::Acronym, "a.tsv", acronyms, problems);
        EXPECT_EQ(problems, zib::Problems{});
        return zib::mergeCatalogs(zib::search::builtinTables(), emoticons, userAcronyms, problems,
                                  zib::MergeDepth::Indexed);
    };
    const zib::Catalogs typoOnly = catalogsWith("");
    const zib::Catalogs asTypedLater = catalogsWith("ZB\tZorbax total\n");
    const auto found = zib::search::find("zorbax", {}, typoOnly);
    ASSERT_EQ(keys(found), std::vector<std::string>{"Zorbas feliz"});
    EXPECT_EQ(found[0].rank, Rank::OneTypo);
    EXPECT_EQ(keys(zib::search::find("zorbax", {}, asTypedLater)), std::vector<std::string>{"ZB"});
    EXPECT_EQ(keys(zib::search::find("zorbax feliz", {}, typoOnly)),
              std::vector<std::string>{"Zorbas feliz"});
    EXPECT_EQ(keys(zib::search::find("zorbax feliz", {}, asTypedLater)),
              std::vector<std::string>{});
}

// --lookup and --list read the user's files row by row: what they print and tell is what the
// catalogs merged from the same files hold, faulty and taken lines told the same way, over
// enough rows that the keys taken outgrow their first table.
TEST(Commands, LookupAndListPrintWhatTheMergedCatalogsHold) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const zib::UserPaths paths{home.filePath("config").toStdString(),
                               home.filePath("state").toStdString()};
    ASSERT_TRUE(QDir().mkpath(home.filePath("config/zib")));
    std::string emoticons = "Zorbas feliz\t:z\nangel 1\t(a)\nno tab\nGato  rayado\t=^.^=\n";
    std::string acronyms = "ZB\tZorbax total\nasap\tCuanto antes\nTQM\tTe quiero muchisimo\n";
    for (int row = 0; row < 3000; ++row) {
        // Every 97th row takes a key of an earlier one again, case and accents aside.
        const std::string name =
            row % 97 == 96 ? "FÍLA " + std::to_string(row - 50) : "Fila " + std::to_string(row);
        emoticons += name + "\t:" + std::to_string(row) + "\n";
        acronyms += "F" + std::to_string(row % 97 == 96 ? row - 50 : row) + "\tFila del gato " +
                    std::to_string(row) + "\n";
    }
    for (const auto &[path, bytes] :
         {std::pair(paths.emoticons(), emoticons), std::pair(paths.acronyms(), acronyms)}) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    const auto textOf = [](std::FILE *file) {
        std::string text;
        std::rewind(file);
        for (int ch = std::fgetc(file); ch != EOF; ch = std::fgetc(file))
            text += char(ch);
        return text;
    };
    const auto toldOf = [](const zib::Problems &problems) {
        std::string told;
        for (const std::string &problem : problems)
            told += problem + "\n";
        return told;
    };
    const zib::cli::LocaleEncoding utf8("UTF-8");
    const auto run = [&](const std::vector<std::string> &arguments, const std::string &printed,
                         const std::string &told) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        std::FILE *out = std::tmpfile();
        std::FILE *err = std::tmpfile();
        ASSERT_TRUE(out && err);
        std::string copied;
        const std::optional<int> status = zib::cli::runWithoutDisplay(
            zib::cli::parseArguments(arguments), out, err, utf8, paths, copied);
        EXPECT_EQ(status, printed.empty() ? EXIT_FAILURE : EXIT_SUCCESS);
        EXPECT_EQ(textOf(out), printed);
        EXPECT_EQ(textOf(err), told);
        std::fclose(out);
        std::fclose(err);
    };

    zib::Problems problems;
    const zib::Catalogs merged = zib::readCatalogs(paths, zib::search::builtinCatalogs(), problems,
                                                   zib::MergeDepth::Indexed);
    ASSERT_EQ(
        std::count_if(problems.begin(), problems.end(),
                      [](const std::string &p) { return p.find("already on line") != p.npos; }),
        2 * (3000 / 97));
    zib::search::Scope scope;
    scope.emoji = true;
    for (const char *query :
         {"zorbax", "zorbas", "zorbax feliz", "fila 12", "fila", "gato fila", "gatto", "te quiero",
          "quiero te", "corazn", "tqm", "f1500", "asap", "nada de nada", ":z"}) {
        std::string printed;
        for (const zib::search::Found &found : zib::search::find(query, scope, merged))
            printed += zib::line(*found.entry) + "\n";
        run({"--lookup", query}, printed, toldOf(problems));
    }
    for (const auto &[name, catalog] : {std::pair("emoticons", zib::Entry::Kind::Emoticon),
                                        std::pair("acronyms", zib::Entry::Kind::Acronym)}) {
        zib::Problems told;
        const zib::Catalogs one = zib::readCatalogs(paths, zib::search::builtinCatalogs(), told,
                                                    zib::MergeDepth::Rows, catalog);
        std::string printed;
        for (const zib::Entry &entry : zib::search::entries(catalog, one))
            printed += zib::line(entry) + "\n";
        run({"--list", name}, printed, toldOf(told));
    }
}

TEST(Listing, EveryCatalogInTheWindowsOrder) {
    const struct {
        const char *name;
        std::size_t count;
        std::string first;
        std::string last;
    } cases[] = {
        {"emoticons", 88, "Angel 1\t(A)", "Vaso de martini\t(D)"},
        {"pictures", 52, "0\t:-)", "51\t:-#"},
        {"acronyms", 306, "!=\tDiferente", "YW\tEres bienvenido"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto catalog = zib::search::catalogNamed(c.name);
        ASSERT_TRUE(catalog);
        const auto rows = zib::search::entries(*catalog);
        ASSERT_EQ(rows.size(), c.count);
        EXPECT_EQ(zib::line(rows.front()), c.first);
        EXPECT_EQ(zib::line(rows.back()), c.last);
    }
    EXPECT_FALSE(zib::search::catalogNamed("Emoticons"));
}

TEST(LocaleEncoding, ConvertsBetweenTheLocalesEncodingAndUtf8) {
    const zib::cli::LocaleEncoding latin1("ISO-8859-1");
    EXPECT_EQ(latin1.toUtf8("cu\xF1"
                            "ado"),
              "cu\xC3\xB1"
              "ado");
    EXPECT_EQ(latin1.fromUtf8("Cu\xC3\xB1"
                              "ado \xC2\xBF"
                              "como?"),
              "Cu\xF1"
              "ado \xBF"
              "como?");
    // A character Latin-1 lacks, and UTF-8 cut short.
    EXPECT_EQ(latin1.fromUtf8("5 \xE2\x82\xAC, \xC3"), "5 ?, ?");
    // UTF-8 and the C locale's ASCII leave the bytes alone, whatever they are.
    for (const char *codeset : {"UTF-8", "ANSI_X3.4-1968"}) {
        // ANSI_X3.4-1968 is the name glibc gives to the ASCII of the C locale.
        const zib::cli::LocaleEncoding same(codeset);
        // A lone F1 is neither ASCII nor complete UTF-8, and it still comes through unchanged:
        // with these encodings nothing is checked or replaced, unlike the "?" that Latin-1 puts
        // for what it cannot hold.
        EXPECT_EQ(same.toUtf8("cu\xF1"
                              "ado"),
                  "cu\xF1"
                  "ado")
            << codeset;
        EXPECT_EQ(same.fromUtf8("cu\xC3\xB1"
                                "ado"),
                  "cu\xC3\xB1"
                  "ado")
            << codeset;
    }
}

TEST(Channel, OnlyTheExactRequestLinesAreRequests) {
    using zib::instance::Request;
    EXPECT_EQ(zib::instance::parseRequest("show"), Request::Show);
    EXPECT_EQ(zib::instance::parseRequest("toggle"), Request::Toggle);
    // The last entry is given its length because a view made from the bare literal would end at
    // the zero byte and read "toggle", a proper request. With 7 bytes the zero belongs to the line
    // and must make it fail.
    const std::string_view lines[] = {"SHOW",   "show ",      " show",
                                      "show\r", "show\nshow", "quit",
                                      "",       "../show",    std::string_view("toggle\0", 7)};
    for (const std::string_view line : lines)
        EXPECT_EQ(zib::instance::parseRequest(line), std::nullopt) << line;
    // Ties the sender to the reader: requestLine ends its line with a newline, while parseRequest
    // wants the line without it, so one character is taken off before reading it back.
    for (const Request request : {Request::Show, Request::Toggle}) {
        std::string_view line = zib::instance::requestLine(request);
        ASSERT_EQ(line.back(), '\n');
        line.remove_suffix(1);
        EXPECT_EQ(zib::instance::parseRequest(line), request);
    }
}

// --hidden asks whether a zib listens without asking it anything: a socket someone listens
// on counts, a crashed zib's socket file or no file at all does not.
TEST(Channel, ListeningIsASocketThatTakesConnections) {
    QTemporaryDir dir;
    const std::string socket = dir.filePath(QStringLiteral("zib.socket")).toStdString();
    EXPECT_FALSE(zib::instance::listening(socket));
    sockaddr_un address;
    // The address structure holds only a short path, so this must succeed before bind uses it; a
    // temporary folder with a very long name would stop the test here.
    ASSERT_TRUE(zib::instance::socketAddress(socket, &address));
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // Nobody accepts in this test. The kernel completes connections to a listening Unix socket
    // while its queue has room, so the question can be answered from the same thread.
    ASSERT_EQ(listen(server, 4), 0);
    EXPECT_TRUE(zib::instance::listening(socket));
    // Closing the socket does not remove its file, which leaves the same state as a zib that
    // crashed.
    close(server);
    EXPECT_FALSE(zib::instance::listening(socket)) << "the file alone is left";
}

// GoogleTest builds a new fixture for each test, so each one gets a temporary folder of its own,
// deleted with the fixture.
struct RuntimeFolder : ::testing::Test {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString(); }
    // Uses chmod because the umask does not alter its mode. A failed assertion in here leaves only
    // this function, not the test that called it.
    void setMode(mode_t mode) const { ASSERT_EQ(chmod(path().c_str(), mode), 0); }
    static std::string folderOf(const std::string &file) { return file.substr(0, file.rfind('/')); }
};

TEST_F(RuntimeFolder, ASocketPerDisplayInsideAPrivateFolder) {
    setMode(0700);
    const zib::instance::Place place = zib::instance::placeFor(path(), ":0");
    EXPECT_TRUE(place.problem.empty()) << place.problem;
    EXPECT_EQ(folderOf(place.socket), path()) << place.socket;
    // ":0.0" is screen 0 of display ":0", so both names reach the same X server and must lead to
    // the same socket; otherwise a second zib would not find the first.
    EXPECT_EQ(zib::instance::placeFor(path(), ":0.0").socket, place.socket);
    EXPECT_NE(zib::instance::placeFor(path(), ":1").socket, place.socket);
    EXPECT_NE(place.lock, place.socket);
    // No display name leads out of the folder.
    for (const char *display : {"../../tmp/x:0", "/tmp/launch-1/org.x:0", "a/b"}) {
        // folderOf cuts at the last slash, so a slash kept from the display name would show as a
        // different folder: "a/b" would give a folder one level further down.
        const std::string socket = zib::instance::placeFor(path(), display).socket;
        EXPECT_EQ(folderOf(socket), path()) << socket;
    }
}

TEST_F(RuntimeFolder, NoSocketWhereOthersCouldReachIt) {
    const std::string file = dir.filePath(QStringLiteral("file")).toStdString();
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    // The mode is set on the temporary folder in each row, even where the folder asked about is
    // another. 0701 lets others enter without listing, which is enough to reach a file whose name
    // they know, so it is refused like 0777.
    const struct {
        const char *what;
        mode_t mode;
        std::string folder;
        std::string problem;
    } cases[] = {
        {"unset", 0700, {}, "not set"},
        {"missing", 0700, path() + "/missing", "no folder"},
        {"a file", 0700, file, "no folder"},
        {"open to the group", 0750, path(), "not private"},
        {"open to everyone", 0777, path(), "not private"},
        {"others may enter", 0701, path(), "not private"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setMode(c.mode);
        const zib::instance::Place place = zib::instance::placeFor(c.folder, ":0");
        EXPECT_TRUE(place.socket.empty()) << place.socket;
        EXPECT_NE(place.problem.find(c.problem), std::string::npos) << place.problem;
    }
    setMode(0700);
}

TEST_F(RuntimeFolder, WithoutTheVariableAPrivateFolderOfTheUserIsMadeOrRefused) {
    const std::string temp = path();
    const zib::instance::RuntimeFolder made = zib::instance::privateRuntimeFolder(temp, "ana");
    EXPECT_EQ(made.path, temp + "/runtime-ana") << made.problem;
    struct stat info {};
    // lstat looks at the entry itself, so a link would show as a link and not pass for the folder
    // it points to.
    ASSERT_EQ(lstat(made.path.c_str(), &info), 0);
    // The mask keeps the set-id and sticky bits too, so the mode has to be exactly 0700 with none
    // of them set.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // Found again as it was left.
    EXPECT_EQ(zib::instance::privateRuntimeFolder(temp, "ana").path, made.path);

    ASSERT_EQ(mkdir((temp + "/runtime-open").c_str(), 0700), 0);
    // Set by a separate call because mkdir applies the umask: under a umask of 077, asking mkdir
    // for 0755 would give a private folder and nothing to refuse.
    ASSERT_EQ(chmod((temp + "/runtime-open").c_str(), 0755), 0);
    ASSERT_EQ(symlink(made.path.c_str(), (temp + "/runtime-link").c_str()), 0);
    QFile(dir.filePath(QStringLiteral("runtime-file"))).open(QIODevice::WriteOnly);
    ASSERT_EQ(mkdir((temp + "/runtime-other").c_str(), 0700), 0);
    // Giving a folder to another user takes root. Without it "runtime-other" stays a private
    // folder of the current user, which would rightly be accepted, so its row below is skipped.
    const bool foreignOwner =
        geteuid() == 0 && chown((temp + "/runtime-other").c_str(), 65534, 65534) == 0;
    // The user's name becomes part of the path, so "missing/below" asks for a folder inside
    // "runtime-missing", which does not exist. A refusal must leave the path empty besides giving
    // the reason.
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
