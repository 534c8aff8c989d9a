#include "catalogs/search.h"
#include "expect_entries.h"
#include "test_folder.h"
#include "userstate/recall.h"
#include "userstate/userfiles.h"
#include "userstate/userpaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace zib;
namespace fs = std::filesystem;

namespace {

std::string contentsOf(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder of its own for each test, removed at its end.
class UserFolder : public testing::Test {
protected:
    void SetUp() override {
        m_folder = freshTestFolder();
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // The names in the folder, so a test sees that no temporary file stays behind.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(m_folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    fs::path m_folder;
};

std::vector<CatalogRow> entries(std::initializer_list<const char *> keys) {
    std::vector<CatalogRow> rows;
    for (const char *key : keys)
        rows.push_back({key, std::string("text of ") + key});
    return rows;
}

TEST(UserPaths, FollowTheBaseDirectoriesAndIgnoreRelativePaths) {
    const struct {
        std::map<std::string, std::string> environment;
        const char *config;
        const char *state;
    } cases[] = {
        {{{"HOME", "/home/ana"}}, "/home/ana/.config/zib", "/home/ana/.local/state/zib"},
        {{{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", "/cfg/"}, {"XDG_STATE_HOME", "/st"}},
         "/cfg/zib",
         "/st/zib"},
        {{{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", ""}},
         "/home/ana/.config/zib",
         "/home/ana/.local/state/zib"},
        {{{"XDG_CONFIG_HOME", "/cfg"}, {"XDG_STATE_HOME", "/st"}}, "/cfg/zib", "/st/zib"},
        {{{"HOME", "/"}}, "/.config/zib", "/.local/state/zib"},
        {{{"HOME", "relative"}, {"XDG_CONFIG_HOME", "/cfg"}}, nullptr, nullptr},
        {{}, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const auto paths = userPaths([&](const char *name) -> const char * {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        ASSERT_EQ(paths.has_value(), c.config != nullptr) << (c.config ? c.config : "none");
        if (!paths)
            continue;
        EXPECT_EQ(paths->configFolder, c.config);
        EXPECT_EQ(paths->stateFolder, c.state);
        EXPECT_EQ(paths->favorites(), std::string(c.config) + "/favorites.tsv");
        EXPECT_EQ(paths->recent(), std::string(c.state) + "/recent.tsv");
    }
}

TEST(RecentEntries, KeepTheLastTenDistinctCopiesNewestFirst) {
    std::vector<CatalogRow> recent;
    for (const char *key : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"})
        recent = withRecentCopy(recent, entries({key})[0]);
    EXPECT_EQ(recent, entries({"k", "j", "i", "h", "g", "f", "e", "d", "c", "b"}));
    recent = withRecentCopy(recent, entries({"f"})[0]);
    EXPECT_EQ(recent, entries({"f", "k", "j", "i", "h", "g", "e", "d", "c", "b"}));
    // The same text under another key is another entry.
    recent = withRecentCopy(recent, {"f", "other"});
    EXPECT_EQ(recent[0], (CatalogRow{"f", "other"}));
    EXPECT_EQ(recent[1], entries({"f"})[0]);
}

TEST(Favorites, TogglePinsInOrderAndComeBeforeTheRecentEntries) {
    std::vector<CatalogRow> favorites;
    for (const char *key : {"b", "a", "c"})
        favorites = withFavoriteToggled(favorites, entries({key})[0]);
    EXPECT_EQ(favorites, entries({"b", "a", "c"}));
    favorites = withFavoriteToggled(favorites, entries({"a"})[0]);
    EXPECT_EQ(favorites, entries({"b", "c"}));
    EXPECT_EQ(recalledEntries(favorites, entries({"x", "c", "y", "b"})),
              entries({"b", "c", "x", "y"}));
}

TEST(RecallLists, ReadTheirLinesAndIgnoreABrokenOrForeignFileWhole) {
    Problems problems;
    RecallList list = parseRecallList("r.tsv",
                                      "ASAP\tLo antes posible\nBeso\t:-*\nBeso\t:-*\n"
                                      "Angel 1\t(A)\n",
                                      2, problems);
    EXPECT_EQ(list.entries,
              (std::vector<CatalogRow>{{"ASAP", "Lo antes posible"}, {"Beso", ":-*"}}));
    EXPECT_FALSE(list.fileIgnored);
    EXPECT_EQ(problems, Problems{});

    const struct {
        std::string contents;
        const char *problem;
    } broken[] = {
        {"ASAP\tLo antes posible\n[Settings]\n", "zib: r.tsv:2: not a line of a key, a tab"},
        {"a\tb\tc\n", "zib: r.tsv:1: not a line of a key, a tab"},
        {"\tb\n", "zib: r.tsv:1: an empty key or text"},
        {"a\tb\n\n", "zib: r.tsv:2: not a line"},
        {"\x89PNG\r\n\x1A\n", "zib: r.tsv:1: not UTF-8"},
        {"a\t\x1B[31m\n", "zib: r.tsv:1: a control character"},
        {"a\t" + std::string(2000, 'x') + "\n", "zib: r.tsv:1: longer than 1024 bytes"},
    };
    for (const auto &c : broken) {
        problems.clear();
        list = parseRecallList("r.tsv", c.contents, kRecentCount, problems);
        EXPECT_TRUE(list.entries.empty()) << c.problem;
        EXPECT_TRUE(list.fileIgnored) << c.problem;
        ASSERT_EQ(problems.size(), 1u) << c.problem;
        EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    }
}

TEST_F(UserFolder, ARecallListWrittenIsReadBackAndABrokenOneIsKeptAside) {
    const std::string path = (m_folder / "state" / "zib" / "recent.tsv").string();
    Problems problems;
    RecallList list = readRecallList(path, kRecentCount, problems);
    EXPECT_TRUE(list.entries.empty());
    EXPECT_FALSE(list.fileIgnored);

    list.entries = {{"Beso", ":-*"}, {"ASAP", "Lo antes posible"}, {"0", "(Ö)"}};
    ASSERT_TRUE(writeRecallList(path, list, problems)) << problems.back();
    EXPECT_EQ(contentsOf(path), "Beso\t:-*\nASAP\tLo antes posible\n0\t(Ö)\n");
    EXPECT_EQ(readRecallList(path, kRecentCount, problems).entries, list.entries);
    EXPECT_EQ(fs::status(m_folder / "state" / "zib").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_EQ(problems, Problems{});

    writeFile(path, "my notes, not ZIB's\n");
    RecallList ignored = readRecallList(path, kRecentCount, problems);
    ASSERT_TRUE(ignored.fileIgnored);
    ASSERT_EQ(problems.size(), 1u);
    ignored.entries = {{"Beso", ":-*"}};
    EXPECT_TRUE(writeRecallList(path, ignored, problems));
    EXPECT_EQ(problems.back(), "zib: " + path + " is kept as " + path + ".broken");
    EXPECT_EQ(contentsOf(path + ".broken"), "my notes, not ZIB's\n");
    EXPECT_EQ(contentsOf(path), "Beso\t:-*\n");
    // Set aside once: the next write replaces the file ZIB wrote itself.
    ignored.entries.clear();
    EXPECT_TRUE(writeRecallList(path, ignored, problems));
    EXPECT_EQ(contentsOf(path + ".broken"), "my notes, not ZIB's\n");
}

TEST_F(UserFolder, AReplacedFileKeepsItsPermissionsAndItsLink) {
    const fs::path real = m_folder / "dotfiles" / "favorites.tsv";
    fs::create_directories(real.parent_path());
    writeFile(real, "old\tfile\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    const fs::path link = m_folder / "favorites.tsv";
    fs::create_symlink(real, link);

    std::string error;
    ASSERT_TRUE(replaceUserFile(link.string(), "new\tfile\n", error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentsOf(real), "new\tfile\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_EQ(names(), (std::vector<std::string>{"dotfiles", "favorites.tsv"}));
}

// A write that fails half way (here: over the size limit a process may write, as a full
// disk would stop it) leaves the old file whole and no temporary file beside it.
TEST_F(UserFolder, AFailedWriteLeavesTheOldFileWhole) {
    const fs::path path = m_folder / "recent.tsv";
    const std::string old = "Beso\t:-*\n";
    writeFile(path, old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = replaceUserFile(path.string(), std::string(100000, 'x'), error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write " + path.string()), std::string::npos) << error;
    EXPECT_EQ(contentsOf(path), old);
    EXPECT_EQ(names(), std::vector<std::string>{"recent.tsv"});
}

TEST_F(UserFolder, AFolderThatCannotBeMadeIsReportedAndChangesNothing) {
    writeFile(m_folder / "zib", "a file where the folder should be\n");
    RecallList list{{{"c", "d"}}, false};
    Problems problems;
    EXPECT_FALSE(writeRecallList((m_folder / "zib" / "favorites.tsv").string(), list, problems));
    EXPECT_EQ(problems, Problems{"zib: " + (m_folder / "zib").string() + " is no folder"});
    EXPECT_EQ(contentsOf(m_folder / "zib"), "a file where the folder should be\n");
}

} // namespace

namespace {

using Kind = Entry::Kind;
using tests::expectEntries;

TEST(RecalledResults, RecalledEntriesAreKnownByTheRowsTheyCameFrom) {
    const Catalogs &catalogs = search::builtinCatalogs();
    const std::vector<CatalogRow> favorites = {{"ASAP", "Lo antes posible"}};
    const std::vector<CatalogRow> recent = {
        {"Lo antes posible", "ASAP"}, {"22", "(L)"},       {"ASAP", "Lo antes posible"},
        {"Angel 2", "0:-)"},          {"Nos vemos", "CU"}, {"Gato de antes", "^._.^"}};
    expectEntries(recalledResults(favorites, recent, catalogs),
                  {{Kind::Acronym, 20, {"ASAP", "Lo antes posible"}},
                   {Kind::Meaning, 20, {"Lo antes posible", "ASAP"}},
                   {Kind::Picture, 22, {"22", "(L)"}},
                   {Kind::Emoticon, 1, {"Angel 2", "0:-)"}},
                   {Kind::Meaning, 54, {"Nos vemos", "CU"}},
                   {Kind::Emoticon, -1, {"Gato de antes", "^._.^"}}},
                  "recalled");
    EXPECT_EQ(recalledResults(favorites, recent, catalogs).size(), 6u);
}

} // namespace
