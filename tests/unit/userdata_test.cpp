#include "catalogs/search.h"
#include "catalogs/searchresults.h"
#include "kept_entries.h"
#include "test_folder.h"
#include "userstate/userdata.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

using namespace zib;
using namespace zib::tests;
namespace fs = std::filesystem;

namespace {

Catalogs smallCatalogs() {
    Catalogs small;
    small.emoticons = {makeEntry(Entry::Kind::Emoticon, 0, false, "Angel 1", "(A)"),
                       makeEntry(Entry::Kind::Emoticon, 1, false, "Beso", ":-*")};
    small.acronyms = {makeEntry(Entry::Kind::Acronym, 0, false, "ASAP", "Lo antes posible"),
                      makeEntry(Entry::Kind::Acronym, 1, false, "BRB", "Vuelvo enseguida")};
    small.meaningOrder = {0, 1};
    small.builtinEmoticonCount = small.emoticons.size();
    small.builtinAcronymCount = small.acronyms.size();
    return small;
}

class UserDataTest : public testing::Test {
protected:
    void SetUp() override {
        m_root = freshTestFolder();
        m_paths =
            UserPaths{(m_root / "config" / "zib").string(), (m_root / "state" / "zib").string()};
    }
    void TearDown() override { fs::remove_all(m_root); }
    void write(const fs::path &path, const std::string &bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    fs::path m_root;
    UserPaths m_paths;
};

TEST_F(UserDataTest, RemembersCopiesAndPinsAcrossRuns) {
    {
        UserData data(m_paths, smallCatalogs());
        EXPECT_EQ(data.load(), Problems{}); // nothing there yet: no error
        data.recordCopy(kept("Beso", ":-*"));
        data.recordCopy(kept("ASAP", "Lo antes posible"));
        EXPECT_EQ(data.saveRecent(), Problems{});
        EXPECT_EQ(data.toggleFavorite(kept("Angel 1", "(A)")), Problems{});
        EXPECT_TRUE(data.isFavorite(kept("Angel 1", "(A)")));
        int changed = -1;
        EXPECT_EQ(data.reloadChanged(changed), Problems{});
        EXPECT_EQ(changed, UserData::Nothing) << "its own writes are no change";
    }
    UserData again(m_paths, smallCatalogs());
    EXPECT_EQ(again.load(), Problems{});
    EXPECT_EQ(keptOf(again.recent()),
              (std::vector<Kept>{{"ASAP", "Lo antes posible"}, {"Beso", ":-*"}}));
    EXPECT_EQ(keptOf(again.favorites()), (std::vector<Kept>{{"Angel 1", "(A)"}}));
}

TEST_F(UserDataTest, ReadsAgainTheFilesThatChangeWhileItRuns) {
    write(m_paths.emoticons(), "Gato\t^._.^\n");
    UserData data(m_paths, smallCatalogs());
    EXPECT_EQ(data.load(), Problems{});
    ASSERT_EQ(data.catalogs().emoticons.size(), 3u);

    write(m_paths.acronyms(), "TQM\tTe quiero mucho\nangel\n");
    write(m_paths.favorites(), "BRB\tVuelvo enseguida\n");
    int changed = 0;
    const Problems problems = data.reloadChanged(changed);
    EXPECT_EQ(changed, UserData::CatalogRows | UserData::Favorites);
    EXPECT_EQ(problems, Problems{"zib: " + m_paths.acronyms() +
                                 ":2: no tab between acronym and meaning; the line is skipped"});
    EXPECT_EQ(data.catalogs().emoticons.size(), 3u);
    EXPECT_EQ(Kept::of(data.catalogs().acronyms.back()), (Kept{"TQM", "Te quiero mucho"}));
    EXPECT_EQ(data.catalogs().meaningOrder, (std::vector<int>{0, 2, 1}));
    EXPECT_TRUE(data.isFavorite(kept("BRB", "Vuelvo enseguida")));

    fs::remove(m_paths.emoticons());
    EXPECT_EQ(data.reloadChanged(changed), Problems{});
    EXPECT_EQ(changed, UserData::CatalogRows);
    EXPECT_EQ(data.catalogs().emoticons.size(), 2u);
}

// Rows read again are found by what they hold now: a meaning that moved to another acronym,
// one that went away.
TEST_F(UserDataTest, RowsReadAgainAreFoundByWhatTheyHoldNow) {
    write(m_paths.acronyms(), "TQM\tTe quiero mucho\nXD\tMe parto de risa\n");
    UserData data(m_paths, smallCatalogs());
    EXPECT_EQ(data.load(), Problems{});
    EXPECT_EQ(search::copyText("te quiero mucho", data.catalogs()), "TQM");
    EXPECT_EQ(search::firstRowWithMeaning("Me parto de risa", data.catalogs()), 3);

    write(m_paths.acronyms(), "XD\tTe quiero mucho\n");
    int changed = 0;
    EXPECT_EQ(data.reloadChanged(changed), Problems{});
    ASSERT_EQ(changed, UserData::CatalogRows);
    const Catalogs &catalogs = data.catalogs();
    EXPECT_EQ(search::firstRowWithMeaning("Te quiero mucho", catalogs), 2);
    EXPECT_EQ(search::firstRowWithMeaning("Me parto de risa", catalogs), -1);
    EXPECT_EQ(search::copyText("te quiero mucho", catalogs), "XD");
    EXPECT_EQ(search::copyText("tqm", catalogs), std::nullopt);
    EXPECT_TRUE(search::find("parto", {}, catalogs).empty());
    EXPECT_EQ(recalledEntry(kept("Te quiero mucho", "XD"), catalogs).row, 2);
    EXPECT_EQ(recalledEntry(kept("TQM", "Te quiero mucho"), catalogs).row, -1);
}

// Another zib (on another display) writes the recent entries while a copy here waits to be
// written: the copy stays on top of what the file now holds, and goes into it.
TEST_F(UserDataTest, ACopyNotYetWrittenStaysOnTopOfTheRecentFileReadAgain) {
    UserData data(m_paths, smallCatalogs());
    EXPECT_EQ(data.load(), Problems{});
    data.recordCopy(kept("Beso", ":-*"));
    write(m_paths.recent(), "BRB\tVuelvo enseguida\nBeso\t:-*\n");
    int changed = 0;
    EXPECT_EQ(data.reloadChanged(changed), Problems{});
    EXPECT_EQ(changed, UserData::Recent);
    const std::vector<Kept> both{{"Beso", ":-*"}, {"BRB", "Vuelvo enseguida"}};
    EXPECT_EQ(keptOf(data.recent()), both);
    EXPECT_EQ(data.saveRecent(), Problems{});

    UserData again(m_paths, smallCatalogs());
    EXPECT_EQ(again.load(), Problems{});
    EXPECT_EQ(keptOf(again.recent()), both);
}

// Two ZIBs on two displays share the files: what each writes is merged into what the
// other wrote, so no pin and no copy is lost, and the copies stand in the order made.
TEST_F(UserDataTest, TwoZibsKeepEachOthersPinsAndCopies) {
    UserData first(m_paths, smallCatalogs()), second(m_paths, smallCatalogs());
    EXPECT_EQ(first.load(), Problems{});
    EXPECT_EQ(second.load(), Problems{});
    first.recordCopy(kept("Beso", ":-*"), 1000);
    second.recordCopy(kept("BRB", "Vuelvo enseguida"), 1500);
    first.recordCopy(kept("ASAP", "Lo antes posible"), 2000);
    EXPECT_EQ(second.saveRecent(), Problems{});
    EXPECT_EQ(first.saveRecent(), Problems{});
    EXPECT_EQ(first.toggleFavorite(kept("Beso", ":-*")), Problems{});
    // The second one has not read that pin yet: pinning Beso there too pins it once.
    EXPECT_EQ(second.toggleFavorite(kept("Beso", ":-*")), Problems{});
    EXPECT_EQ(second.toggleFavorite(kept("ASAP", "Lo antes posible")), Problems{});
    int changed = 0;
    EXPECT_EQ(first.reloadChanged(changed), Problems{});
    EXPECT_EQ(changed, UserData::Favorites) << "the other's last write is news, its own is not";
    const std::vector<Kept> recent{
        {"ASAP", "Lo antes posible"}, {"BRB", "Vuelvo enseguida"}, {"Beso", ":-*"}};
    const std::vector<Kept> favorites{{"Beso", ":-*"}, {"ASAP", "Lo antes posible"}};
    EXPECT_EQ(keptOf(first.recent()), recent);
    EXPECT_EQ(keptOf(first.favorites()), favorites);
    UserData again(m_paths, smallCatalogs());
    EXPECT_EQ(again.load(), Problems{});
    EXPECT_EQ(keptOf(again.recent()), recent);
    EXPECT_EQ(keptOf(again.favorites()), favorites);
}

// Many processes pinning at the same moment: every pin is kept. A pin whose write gave up
// waiting for the lock (a very slow disk) is written with the process's next write or at its
// end, as the window's end writes; the exit status says whether that last write failed too.
TEST_F(UserDataTest, PinsMadeAtOnceByManyProcessesAreAllKept) {
    constexpr int kProcesses = 6, kPins = 15;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        if (child == 0) {
            UserData data(m_paths, smallCatalogs());
            data.load();
            for (int i = 0; i < kPins; ++i)
                data.toggleFavorite(kept("k" + std::to_string(p) + "-" + std::to_string(i), "t"));
            _exit(data.saveRecent().empty() ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    UserData data(m_paths, smallCatalogs());
    EXPECT_EQ(data.load(), Problems{});
    EXPECT_EQ(data.favorites().size(), std::size_t(kProcesses * kPins));
}

// A write that fails keeps the change in memory and makes it at the next write that works.
TEST_F(UserDataTest, AChangeThatCouldNotBeWrittenIsWrittenWithTheNext) {
    write(m_paths.favorites(), "# mine\n");
    UserData data(m_paths, smallCatalogs());
    EXPECT_EQ(data.load(), Problems{});
    // A file where the folder should be, for a moment.
    const fs::path folder = m_root / "config" / "zib";
    fs::rename(folder, m_root / "config" / "away");
    write(folder, "");
    EXPECT_EQ(data.toggleFavorite(kept("Beso", ":-*")).size(), 1u);
    EXPECT_TRUE(data.isFavorite(kept("Beso", ":-*")));
    const std::vector<WriteNotice> notices = data.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].file, m_paths.favorites());
    EXPECT_EQ(notices[0].errorNumber, ENOTDIR);
    EXPECT_TRUE(data.lastWriteFailed());
    fs::remove(folder);
    fs::rename(m_root / "config" / "away", folder);
    EXPECT_EQ(data.toggleFavorite(kept("ASAP", "Lo antes posible")), Problems{});
    UserData again(m_paths, smallCatalogs());
    EXPECT_EQ(again.load(), Problems{});
    EXPECT_EQ(keptOf(again.favorites()),
              (std::vector<Kept>{{"Beso", ":-*"}, {"ASAP", "Lo antes posible"}}));
    std::ifstream file(m_paths.favorites());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
              "# mine\nBeso\t:-*\nASAP\tLo antes posible\n");
}

// A pin that could not be written goes with the next write of the recent entries; a file
// set aside on the way is told by its new name.
TEST_F(UserDataTest, AWaitingPinGoesWithTheNextWriteOfTheRecentEntries) {
    write(m_paths.favorites(), "not a list at all\n");
    UserData data(m_paths, smallCatalogs());
    EXPECT_EQ(data.load().size(), 1u);
    const fs::path folder = m_root / "config" / "zib";
    fs::rename(folder, m_root / "config" / "away");
    write(folder, "");
    EXPECT_EQ(data.toggleFavorite(kept("Beso", ":-*")).size(), 1u);
    EXPECT_EQ(data.takeNotices().size(), 1u);
    fs::remove(folder);
    fs::rename(m_root / "config" / "away", folder);

    data.recordCopy(kept("ASAP", "Lo antes posible"));
    EXPECT_EQ(data.saveRecent().size(), 1u); // the broken file set aside
    EXPECT_FALSE(data.lastWriteFailed());
    const std::vector<WriteNotice> notices = data.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].errorNumber, 0);
    EXPECT_EQ(notices[0].aside, m_paths.favorites() + ".broken");
    EXPECT_TRUE(data.takeNotices().empty()) << "told once";
    UserData again(m_paths, smallCatalogs());
    EXPECT_EQ(again.load(), Problems{});
    EXPECT_EQ(keptOf(again.favorites()), (std::vector<Kept>{{"Beso", ":-*"}}));
    EXPECT_EQ(keptOf(again.recent()), (std::vector<Kept>{{"ASAP", "Lo antes posible"}}));
}

TEST(UserDataWithoutHome, KeepsWhatHappensInMemoryAlone) {
    UserData data(std::nullopt, smallCatalogs());
    EXPECT_EQ(data.load(), Problems{});
    EXPECT_EQ(keptOf(data.catalogs().emoticons), keptOf(smallCatalogs().emoticons));
    data.recordCopy(kept("Beso", ":-*"));
    EXPECT_EQ(data.saveRecent(), Problems{});
    EXPECT_EQ(keptOf(data.recent()), (std::vector<Kept>{{"Beso", ":-*"}}));
}

} // namespace
