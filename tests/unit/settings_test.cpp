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

TEST(Settings, WhatTheUserWroteSurvivesAWrite) {
    const std::filesystem::path path = freshTestFolder() / "settings";
    writeFile(path,
              "\xEF\xBB\xBF# mine\r\nlater-choice=7\r\n\r\ninsert-into-focused-window = on\r\n"
              "not a setting at all\n");
    Problems problems;
    EXPECT_TRUE(Settings(path.string()).insertIntoFocusedWindow(&problems));
    EXPECT_EQ(problems, Problems{});
    std::string error;
    ASSERT_TRUE(Settings(path.string()).setInsertIntoFocusedWindow(false, error)) << error;
    EXPECT_EQ(contents(path), "# mine\nlater-choice=7\n\ninsert-into-focused-window=off\n"
                              "not a setting at all\n");
}

// A broken line of its own is named with its place and read as off; the next write mends
// that line and keeps the rest.
TEST(Settings, ABrokenSettingIsNamedAndLeftAtItsDefault) {
    const std::filesystem::path path = freshTestFolder() / "settings";
    const std::string where = "zib: " + path.string();
    const struct {
        std::string text;
        Problems problems;
    } cases[] = {
        {"# x\ninsert-into-focused-window=yes\n",
         {where +
          ":2: insert-into-focused-window is on or off, not \"yes\"; the line is not read"}},
        {"insert-into-focused-window\n",
         {where + ":1: insert-into-focused-window is on or off, not \"\"; the line is not read"}},
        {"=on\n", {}},
        {"insert-into-focused-window=on\n" + std::string(70 * 1024, 'x'),
         {where + ": larger than any settings of ZIB's; every choice is left at its default"}},
    };
    for (const auto &c : cases) {
        writeFile(path, c.text);
        Problems problems;
        EXPECT_FALSE(Settings(path.string()).insertIntoFocusedWindow(&problems))
            << c.text.substr(0, 40);
        EXPECT_EQ(problems, c.problems);
    }
    writeFile(path, "# x\ninsert-into-focused-window=yes\nother=1\n");
    std::string error;
    ASSERT_TRUE(Settings(path.string()).setInsertIntoFocusedWindow(true, error)) << error;
    EXPECT_EQ(contents(path), "# x\ninsert-into-focused-window=on\nother=1\n");
    // One ZIB cannot read whole is left as it is.
    const std::string large = "insert-into-focused-window=on\n" + std::string(70 * 1024, 'x');
    writeFile(path, large);
    EXPECT_FALSE(Settings(path.string()).setInsertIntoFocusedWindow(false, error));
    EXPECT_EQ(contents(path), large);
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

// "Copiar como" and the skin tone: kept beside the insert mode, each line of the others left
// as it was, and a value that is none of theirs named and read as the default.
TEST(Settings, TheCopyChoiceAndTheSkinToneAreKeptBesideTheOtherLines) {
    const std::filesystem::path path = freshTestFolder() / "settings";
    Settings kept(path.string());
    EXPECT_EQ(kept.copyAs(), CopyAs::Code);
    EXPECT_EQ(kept.skinTone(), emoji::Tone::None);
    writeFile(path, "# mine\ninsert-into-focused-window=on\nlater-choice=7\n");
    std::string error;
    ASSERT_TRUE(kept.setCopyAs(CopyAs::Both, error)) << error;
    ASSERT_TRUE(kept.setSkinTone(emoji::Tone::MediumDark, error)) << error;
    ASSERT_TRUE(kept.setCopyAs(CopyAs::Emoji, error)) << error;
    EXPECT_EQ(contents(path), "# mine\ninsert-into-focused-window=on\nlater-choice=7\n"
                              "copy-as=emoji\nskin-tone=medium-dark\n");
    EXPECT_EQ(kept.copyAs(), CopyAs::Emoji);
    EXPECT_EQ(kept.skinTone(), emoji::Tone::MediumDark);
    EXPECT_TRUE(kept.insertIntoFocusedWindow());

    writeFile(path, "copy-as=both\ncopy-as = picture\nskin-tone=mixed\n");
    Problems problems;
    EXPECT_EQ(kept.copyAs(&problems), CopyAs::Both); // the line that can be read counts
    EXPECT_EQ(kept.skinTone(&problems), emoji::Tone::None);
    const std::string where = "zib: " + path.string();
    EXPECT_EQ(problems,
              (Problems{where + ":2: copy-as is code, emoji or both, not \"picture\"; the line "
                                "is not read",
                        where + ":3: skin-tone is none, light, medium-light, medium, medium-dark "
                                "or dark, not \"mixed\"; the line is not read"}));
}

} // namespace
} // namespace zib::settings
