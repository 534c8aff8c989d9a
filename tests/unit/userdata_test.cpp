#include "test_folder.h"
#include "userstate/userdata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zib;
namespace fs = std::filesystem;

namespace {

BuiltinCatalogs smallCatalogs() {
    return {{{"Angel 1", "(A)"}, {"Beso", ":-*"}},
            {{"ASAP", "Lo antes posible"}, {"BRB", "Vuelvo enseguida"}},
            {0, 1}};
}

class UserDataTest : public testing::Test {
protected:
    void SetUp() override {
        m_root = freshTestFolder();
        m_paths =
            UserPaths{(m_root / "config" / "zib").string(), (m_root / "state" / "zib").string()};
    }
    void TearDown() override { fs::remove_all(m_root); }
    void write(const std::string &path, const std::string &bytes) {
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
        data.recordCopy({"Beso", ":-*"});
        data.recordCopy({"ASAP", "Lo antes posible"});
        EXPECT_EQ(data.saveRecent(), Problems{});
        EXPECT_EQ(data.toggleFavorite({"Angel 1", "(A)"}), Problems{});
        EXPECT_TRUE(data.isFavorite({"Angel 1", "(A)"}));
        int changed = -1;
        EXPECT_EQ(data.reloadChanged(changed), Problems{});
        EXPECT_EQ(changed, UserData::Nothing) << "its own writes are no change";
    }
    UserData again(m_paths, smallCatalogs());
    EXPECT_EQ(again.load(), Problems{});
    EXPECT_EQ(again.recent(),
              (std::vector<CatalogRow>{{"ASAP", "Lo antes posible"}, {"Beso", ":-*"}}));
    EXPECT_EQ(again.favorites(), (std::vector<CatalogRow>{{"Angel 1", "(A)"}}));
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
    EXPECT_EQ(data.catalogs().acronyms.back(), (CatalogRow{"TQM", "Te quiero mucho"}));
    EXPECT_EQ(data.catalogs().meaningOrder, (std::vector<int>{0, 2, 1}));
    EXPECT_TRUE(data.isFavorite({"BRB", "Vuelvo enseguida"}));

    fs::remove(m_paths.emoticons());
    EXPECT_EQ(data.reloadChanged(changed), Problems{});
    EXPECT_EQ(changed, UserData::CatalogRows);
    EXPECT_EQ(data.catalogs().emoticons.size(), 2u);
}

// Another zib (on another display) writes the recent entries while a copy here waits to be
// written: the copy stays on top of what the file now holds, and goes into it.
TEST_F(UserDataTest, ACopyNotYetWrittenStaysOnTopOfTheRecentFileReadAgain) {
    UserData data(m_paths, smallCatalogs());
    EXPECT_EQ(data.load(), Problems{});
    data.recordCopy({"Beso", ":-*"});
    write(m_paths.recent(), "BRB\tVuelvo enseguida\nBeso\t:-*\n");
    int changed = 0;
    EXPECT_EQ(data.reloadChanged(changed), Problems{});
    EXPECT_EQ(changed, UserData::Recent);
    const std::vector<CatalogRow> both{{"Beso", ":-*"}, {"BRB", "Vuelvo enseguida"}};
    EXPECT_EQ(data.recent(), both);
    EXPECT_EQ(data.saveRecent(), Problems{});

    UserData again(m_paths, smallCatalogs());
    EXPECT_EQ(again.load(), Problems{});
    EXPECT_EQ(again.recent(), both);
}

TEST(UserDataWithoutHome, KeepsWhatHappensInMemoryAlone) {
    UserData data(std::nullopt, smallCatalogs());
    EXPECT_EQ(data.load(), Problems{});
    EXPECT_EQ(data.catalogs().emoticons, smallCatalogs().emoticons);
    data.recordCopy({"Beso", ":-*"});
    EXPECT_EQ(data.saveRecent(), Problems{});
    EXPECT_EQ(data.recent(), (std::vector<CatalogRow>{{"Beso", ":-*"}}));
}

} // namespace
