#include "catalogs/emoji.h"
#include "catalogs/search.h"
#include "expect_entries.h"
#include "kept_entries.h"
#include "test_folder.h"
#include "userstate/recall.h"
#include "userstate/userfiles.h"
#include "userstate/userpaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zib;
using namespace zib::tests;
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

std::vector<Kept> entries(std::initializer_list<const char *> keys) {
    std::vector<Kept> rows;
    for (const char *key : keys)
        rows.push_back({key, std::string("text of ") + key});
    return rows;
}

Entry entry(const char *key) {
    return kept(key, std::string("text of ") + key);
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
    std::vector<Entry> recent;
    for (const char *key : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"})
        recent = withRecentCopy(recent, entry(key));
    EXPECT_EQ(keptOf(recent), entries({"k", "j", "i", "h", "g", "f", "e", "d", "c", "b"}));
    recent = withRecentCopy(recent, entry("f"));
    EXPECT_EQ(keptOf(recent), entries({"f", "k", "j", "i", "h", "g", "e", "d", "c", "b"}));
    // The same text under another key is another entry.
    recent = withRecentCopy(recent, kept("f", "other"));
    EXPECT_EQ(Kept::of(recent[0]), (Kept{"f", "other"}));
    EXPECT_EQ(Kept::of(recent[1]), entries({"f"})[0]);
}

TEST(Favorites, TogglePinsInOrderAndComeBeforeTheRecentEntries) {
    std::vector<Entry> favorites;
    for (const char *key : {"b", "a", "c"})
        favorites = withFavoriteToggled(favorites, entry(key));
    EXPECT_EQ(keptOf(favorites), entries({"b", "a", "c"}));
    favorites = withFavoriteToggled(favorites, entry("a"));
    EXPECT_EQ(keptOf(favorites), entries({"b", "c"}));
    EXPECT_EQ(keptOf(recalledEntries(favorites, keptEntries(entries({"x", "c", "y", "b"})))),
              entries({"b", "c", "x", "y"}));
}

TEST(RecallLists, ReadWhatEditorsWriteAndSkipOnlyTheLinesThatCannotBeRead) {
    Problems problems;
    RecallList list = parseRecallList("r.tsv",
                                      "\xEF\xBB\xBF# pinned by hand\r\nASAP\tLo antes posible\r\n\n"
                                      "Beso\t:-*\t1700000000123\nBeso\t:-*\nsin tab\n"
                                      "Angel 1\t(A)\n\n",
                                      2, problems);
    EXPECT_EQ(keptOf(list.entries),
              (std::vector<Kept>{{"ASAP", "Lo antes posible"}, {"Beso", ":-*"}}));
    EXPECT_EQ(list.copiedAt, (std::vector<long long>{0, 1700000000123}));
    EXPECT_FALSE(list.fileIgnored);
    EXPECT_EQ(problems,
              Problems{"zib: r.tsv:6: not a line of a key, a tab and a text; the line is skipped"});
    // What is no entry stays where it stood; the entries past the limit and the repeated
    // one go.
    EXPECT_EQ(recallListText(list), "# pinned by hand\nASAP\tLo antes posible\n\n"
                                    "Beso\t:-*\t1700000000123\nsin tab\n\n");

    // One line each: the reason it is skipped.
    const struct {
        std::string line;
        const char *problem;
    } skipped[] = {
        {"[Settings]", "not a line of a key, a tab and a text"},
        {"a\tb\t1\t2", "not a line of a key, a tab and a text"},
        {"a\tb\tayer", "a third field that is no time"},
        {"a\tb\t", "a third field that is no time"},
        {"\tb", "an empty key or text"},
        {"\x89PNG\x1A", "not UTF-8"},
        {"a\t\x1B[31m", "a control character"},
        {"a\t" + std::string(2000, 'x'), "longer than 1024 bytes"},
    };
    for (const auto &c : skipped) {
        problems.clear();
        list = parseRecallList("r.tsv", "Beso\t:-*\n" + c.line + "\n", kRecentCount, problems);
        EXPECT_EQ(keptOf(list.entries), (std::vector<Kept>{{"Beso", ":-*"}})) << c.problem;
        EXPECT_EQ(problems,
                  Problems{std::string("zib: r.tsv:2: ") + c.problem + "; the line is skipped"});
        // A file with nothing else in it cannot be read at all.
        problems.clear();
        list = parseRecallList("r.tsv", "# notes\n" + c.line + "\n", kRecentCount, problems);
        EXPECT_TRUE(list.fileIgnored) << c.problem;
        EXPECT_EQ(problems,
                  Problems{std::string("zib: r.tsv:2: ") + c.problem + "; the file is ignored"});
    }
}

TEST(RecallLists, CopiesMergeInTimeOrderAndPinsChangeOnlyTheirOwnLine) {
    Problems problems;
    // Another ZIB wrote b at 20 and an older version d with no time.
    const RecallList file =
        parseRecallList("r.tsv", "# kept\nb\tB\t20\na\tA\t5\nd\tD\n", kRecentCount, problems);
    const RecallList merged = withRecentCopies(
        file, {{kept("c", "C"), 10}, {kept("a", "A"), 30}, {kept("e", "E"), 1}}, 4);
    EXPECT_EQ(recallListText(merged), "# kept\na\tA\t30\nb\tB\t20\nc\tC\t10\ne\tE\t1\n");

    const RecallList favorites =
        parseRecallList("f.tsv", "a\tA\n# work\nb\tB\nc\tC\n# end\n", SIZE_MAX, problems);
    RecallList changed = withFavoriteChange(favorites, {kept("b", "B"), false});
    changed = withFavoriteChange(changed, {kept("a", "A"), true}); // pinned already
    changed = withFavoriteChange(changed, {kept("d", "D"), true});
    changed = withFavoriteChange(changed, {kept("x", "X"), false}); // not pinned
    EXPECT_EQ(recallListText(changed), "a\tA\n# work\nc\tC\n# end\nd\tD\n");
    EXPECT_EQ(problems, Problems{});
}

TEST_F(UserFolder, AnUpdateReadsTheFileUnderItsLockAndSetsABrokenOneAsideUnderAFreeName) {
    const std::string path = (m_folder / "favorites.tsv").string();
    const auto pin = [](const char *key) {
        return [key](RecallList list) {
            return withFavoriteChange(std::move(list), {kept(key, "text"), true});
        };
    };
    RecallList written;
    FileStamp stamp;
    Problems problems;
    ASSERT_TRUE(updateRecallList(path, SIZE_MAX, pin("a"), written, stamp, problems));
    // Someone else's change comes between: it stays.
    writeFile(path, contentsOf(path) + "# mine\nb\ttext\n");
    ASSERT_TRUE(updateRecallList(path, SIZE_MAX, pin("c"), written, stamp, problems));
    EXPECT_EQ(contentsOf(path), "a\ttext\n# mine\nb\ttext\nc\ttext\n");
    EXPECT_EQ(stamp, stampOf(path));
    EXPECT_EQ(problems, Problems{});

    // Three broken files in turn: each is kept, none over another.
    for (const char *broken : {"first notes\n", "second notes\n", "third notes\n"}) {
        writeFile(path, broken);
        problems.clear();
        ASSERT_TRUE(updateRecallList(path, SIZE_MAX, pin("a"), written, stamp, problems));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("zib: " + path + " is kept as " + path + ".broken", 0), 0u)
            << problems[0];
    }
    EXPECT_EQ(contentsOf(path + ".broken"), "first notes\n");
    EXPECT_EQ(contentsOf(path + ".broken.1"), "second notes\n");
    EXPECT_EQ(contentsOf(path + ".broken.2"), "third notes\n");
    EXPECT_EQ(contentsOf(path), "a\ttext\n");

    // While another writer holds the lock, the update waits for it, then gives up.
    std::string error;
    const UserFileLock held(path, std::chrono::milliseconds(0), error);
    ASSERT_TRUE(held.locked()) << error;
    const pid_t child = fork();
    if (child == 0) {
        Problems childProblems;
        _exit(updateRecallList(path, SIZE_MAX, pin("z"), written, stamp, childProblems) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "written although the lock was held";
    EXPECT_EQ(contentsOf(path), "a\ttext\n");
}

// Writers killed in the middle leave their temporary files; a later start removes only
// those: not a user's file of a like name, not a new one, not one a writer still holds.
TEST_F(UserFolder, TheTemporaryFilesOfAKilledWriteAreRemovedLater) {
    const std::string path = (m_folder / "favorites.tsv").string();
    for (int i = 0; i < 3; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            std::string error;
            // Never ends: the parent kills it while its temporary file is open.
            replaceUserFile(path, std::string(64 * 1024 * 1024, 'x'), error);
            _exit(0);
        }
        // Wait for its temporary file, then kill it.
        const std::string prefix = ".favorites.tsv.zib-write-";
        std::size_t found = 0;
        for (int tries = 0; tries < 2000 && found <= std::size_t(i); ++tries) {
            found = 0;
            for (const std::string &name : names())
                found += name.rfind(prefix, 0) == 0;
            usleep(1000);
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    writeFile(m_folder / "favorites.tsv.backup", "mine\n");
    writeFile(m_folder / ".favorites.tsv.zib-write-mine", "mine\n");
    std::vector<std::string> temporaries;
    for (const std::string &name : names())
        if (name.rfind(".favorites.tsv.zib-write-", 0) == 0 && name.size() == 31)
            temporaries.push_back(name);
    ASSERT_EQ(temporaries.size(), 3u);

    EXPECT_EQ(removeAbandonedWrites(path), std::vector<std::string>{}) << "they are new";
    // One more is being written by a running writer: its lock keeps it.
    const std::string live = (m_folder / temporaries[0]).string();
    const int liveFd = open(live.c_str(), O_RDONLY);
    ASSERT_EQ(flock(liveFd, LOCK_EX), 0);
    std::vector<std::string> removed = removeAbandonedWrites(path, std::chrono::seconds(0));
    close(liveFd);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{(m_folder / temporaries[1]).string(),
                                                 (m_folder / temporaries[2]).string()}));
    std::vector<std::string> left{".favorites.tsv.zib-write-mine", temporaries[0],
                                  "favorites.tsv.backup"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names(), left);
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
    RecallList written;
    FileStamp stamp;
    Problems problems;
    EXPECT_FALSE(updateRecallList((m_folder / "zib" / "favorites.tsv").string(), SIZE_MAX,
                                  [](RecallList list) { return list; }, written, stamp, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find((m_folder / "zib").string() + " is no folder"), std::string::npos)
        << problems[0];
    EXPECT_EQ(contentsOf(m_folder / "zib"), "a file where the folder should be\n");
}

} // namespace

namespace {

using Kind = Entry::Kind;
using tests::expectEntries;

TEST(RecalledResults, RecalledEntriesAreKnownByTheRowsTheyCameFrom) {
    const Catalogs &catalogs = search::builtinCatalogs();
    const std::vector<Entry> favorites = keptEntries({{"ASAP", "Lo antes posible"}});
    const std::vector<Entry> recent = keptEntries({{"Lo antes posible", "ASAP"},
                                                   {"22", "(L)"},
                                                   {"ASAP", "Lo antes posible"},
                                                   {"Angel 2", "0:-)"},
                                                   {"Nos vemos", "CU"},
                                                   {"Gato de antes", "^._.^"},
                                                   {"cara de perro", "🐶"},
                                                   {"cara de perro", "🐱"}});
    expectEntries(recalledResults(favorites, recent, catalogs),
                  {{Kind::Acronym, 20, {"ASAP", "Lo antes posible"}},
                   {Kind::Meaning, 20, {"Lo antes posible", "ASAP"}},
                   {Kind::Picture, 22, {"22", "(L)"}},
                   {Kind::Emoticon, 1, {"Angel 2", "0:-)"}},
                   {Kind::Meaning, 54, {"Nos vemos", "CU"}},
                   {Kind::Emoticon, -1, {"Gato de antes", "^._.^"}},
                   // An emoji by its name and its text, as the emoji page wrote it.
                   {Kind::Emoji, *emoji::indexOf("🐶"), {"cara de perro", "🐶"}},
                   {Kind::Emoticon, -1, {"cara de perro", "🐱"}}},
                  "recalled");
    EXPECT_EQ(recalledResults(favorites, recent, catalogs).size(), 8u);
}

} // namespace
