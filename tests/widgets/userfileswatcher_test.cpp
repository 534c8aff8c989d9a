#include "app/userfileswatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zib::UserFilesWatcher;

namespace {

void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Folders and files that come, change and go while the watcher runs, as a user's editor
// and shell make them; each step is told, once.
TEST(UserFilesWatcherTest, SeesFoldersAndFilesMadeChangedAndRemovedWhileItRuns) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.filePath(".config");
    const QString folder = config + "/zib";
    const QString emoticons = folder + "/emoticons.tsv";
    ASSERT_TRUE(QDir().mkpath(config));
    // Not even the folder above this one's folder is there yet.
    const QString recent = home.filePath(".local/state/zib/recent.tsv");
    UserFilesWatcher watcher({emoticons, folder + "/acronyms.tsv", recent}, nullptr);
    EXPECT_EQ(watcher.watched(), (QStringList{config, home.path()}));
    QSignalSpy changed(&watcher, &UserFilesWatcher::changed);

    const struct {
        const char *step;
        std::function<void()> act;
    } steps[] = {
        {"the folder is made", [&] { QDir().mkpath(folder); }},
        {"a file is written in it", [&] { write(emoticons, "Gato\t^._.^\n"); }},
        {"the file is changed in place", [&] { write(emoticons, "Gato\t=^._.^=\n"); }},
        {"a new copy is renamed over it",
         [&] {
             write(emoticons + ".new", "Oso\tʕ•ᴥ•ʔ\n");
             QFile::remove(emoticons);
             QFile::rename(emoticons + ".new", emoticons);
         }},
        {"the file is changed after the rename", [&] { write(emoticons, "Oso\t(oso)\n"); }},
        {"the file is removed", [&] { QFile::remove(emoticons); }},
        {"two folders and a file in them are made",
         [&] {
             QDir().mkpath(home.filePath(".local/state/zib"));
             write(recent, "Beso\t:-*\n");
         }},
        {"that file is changed", [&] { write(recent, "Oso\t(oso)\n"); }},
    };
    for (const auto &step : steps) {
        changed.clear();
        step.act();
        EXPECT_TRUE(changed.wait(3000)) << step.step;
        EXPECT_FALSE(changed.wait(400)) << step.step << ": told once";
    }
}

} // namespace
