#include "userstate/settings.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zib::settings {
namespace {

std::string contents(const std::filesystem::path &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path &path, const std::string &data) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

TEST(Settings, InsertModeIsOffUntilSetAndKeptForTheNextRun) {
    const std::filesystem::path home = freshTestFolder();
    const std::string config = (home / "config").string(), homeFolder = home.string();
    const auto user = Settings::forUser([&](const char *name) -> const char * {
        const std::string variable(name);
        return variable == "XDG_CONFIG_HOME" ? config.c_str()
               : variable == "HOME"          ? homeFolder.c_str()
                                             : nullptr;
    });
    ASSERT_TRUE(user);
    EXPECT_EQ(user->path(), (home / "config/zib/settings").string());
    EXPECT_FALSE(Settings(user->path()).insertIntoFocusedWindow());

    std::string error;
    ASSERT_TRUE(Settings(user->path()).setInsertIntoFocusedWindow(true, error)) << error;
    EXPECT_TRUE(Settings(user->path()).insertIntoFocusedWindow());
    ASSERT_TRUE(Settings(user->path()).setInsertIntoFocusedWindow(false, error)) << error;
    EXPECT_FALSE(Settings(user->path()).insertIntoFocusedWindow());
    EXPECT_EQ(contents(user->path()), "insert-into-focused-window=off\n");
}

TEST(Settings, OtherLinesSurviveAWriteAndUnreadableFilesReadAsOff) {
    const std::filesystem::path path = freshTestFolder() / "settings";
    writeFile(path, "# mine\nlater-choice=7\ninsert-into-focused-window = on\n");
    EXPECT_TRUE(Settings(path.string()).insertIntoFocusedWindow());
    std::string error;
    ASSERT_TRUE(Settings(path.string()).setInsertIntoFocusedWindow(false, error)) << error;
    EXPECT_EQ(contents(path), "insert-into-focused-window=off\nlater-choice=7\n");

    for (const std::string &broken :
         {std::string("insert-into-focused-window"), std::string("=on\n"),
          std::string("insert-into-focused-window=yes\n"),
          "insert-into-focused-window=on\n" + std::string(70 * 1024, 'x')}) {
        writeFile(path, broken);
        EXPECT_FALSE(Settings(path.string()).insertIntoFocusedWindow()) << broken.substr(0, 40);
    }
}

TEST(Settings, AFileThatCannotBeWrittenIsAFailureWithItsReason) {
    const std::filesystem::path folder = freshTestFolder();
    // A file where the folder should be.
    writeFile(folder / "zib", "");
    std::string error;
    EXPECT_FALSE(
        Settings((folder / "zib/settings").string()).setInsertIntoFocusedWindow(true, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace zib::settings
