// The autostart entry in a private XDG_CONFIG_HOME: written, read back, switched off by a
// desktop, removed, and the faults that keep it from being written.

#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Autostart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        useConfigHome(m_home.filePath(QStringLiteral("config")));
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    static void useConfigHome(const QString &folder) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    static void writeEntry(const QByteArray &text) {
        QFile file(zib::platform::autostartEntryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static QByteArray entry() {
        QFile file(zib::platform::autostartEntryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
};

TEST_F(Autostart, WritesTheEntryAndRemovesIt) {
    const QString path = zib::platform::autostartEntryPath();
    EXPECT_EQ(path, m_home.filePath(QStringLiteral("config/autostart/zib.desktop")));
    EXPECT_FALSE(zib::platform::startsWithSession());

    QString error;
    ASSERT_TRUE(zib::platform::setStartsWithSession(true, &error)) << error.toStdString();
    EXPECT_TRUE(zib::platform::startsWithSession());
    const QByteArray text = entry();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    for (const char *line : {"\nType=Application\n", "\nExec=zib --hidden\n", "\nIcon=zib\n"})
        EXPECT_TRUE(text.contains(line)) << line;
    // Once more changes nothing.
    ASSERT_TRUE(zib::platform::setStartsWithSession(true, &error));
    EXPECT_EQ(entry(), text);

    ASSERT_TRUE(zib::platform::setStartsWithSession(false, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(zib::platform::startsWithSession());
    EXPECT_TRUE(zib::platform::setStartsWithSession(false, &error)) << "nothing to remove";
}

// A desktop's session settings switch an entry off in the file itself; only an entry that
// runs zib counts. Ticking the item again writes it on.
TEST_F(Autostart, OnlyAnEntryOfZibsThatIsNotSwitchedOffCounts) {
    const struct {
        const char *text;
        bool starts;
    } cases[] = {
        {"[Desktop Entry]\nExec=zib --hidden\n", true},
        {"[Desktop Entry]\r\nExec=/usr/bin/zib\r\n", true},
        {"[Desktop Entry]\nExec=zib --hidden\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=zib\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=zib\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=zib\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=zib\n[Desktop Action Mostrar]\nHidden=true\n", true},
        {"[Desktop Entry]\nExec=zibber --hidden\n", false},
        {"[Desktop Entry]\nType=Application\n", false},
        {"Exec=zib --hidden\n", false},
        {"my shopping list\n", false},
    };
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral("config/autostart"))));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        writeEntry(c.text);
        EXPECT_EQ(zib::platform::startsWithSession(), c.starts);
    }
}

// What the user changed in the entry stays: unticking hides it, ticking shows it again, and
// only ZIB's own entry as it wrote it is removed.
TEST_F(Autostart, AnEntryTheUserEditedIsSwitchedOffAndOnKeepingTheirLines) {
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral("config/autostart"))));
    const QByteArray edited = "# my note\n[Desktop Entry]\nType=Application\nExec=zib --hidden\n"
                              "X-GNOME-Autostart-Delay=10\n[Desktop Action Mostrar]\nExec=zib\n";
    writeEntry(edited);
    QString error;
    ASSERT_TRUE(zib::platform::setStartsWithSession(false, &error)) << error.toStdString();
    EXPECT_EQ(entry(), "# my note\n[Desktop Entry]\nType=Application\nExec=zib --hidden\n"
                       "X-GNOME-Autostart-Delay=10\nHidden=true\n[Desktop Action Mostrar]\n"
                       "Exec=zib\n");
    EXPECT_FALSE(zib::platform::startsWithSession());
    ASSERT_TRUE(zib::platform::setStartsWithSession(true, &error)) << error.toStdString();
    EXPECT_TRUE(zib::platform::startsWithSession());
    EXPECT_EQ(entry(), "# my note\n[Desktop Entry]\nType=Application\nExec=zib --hidden\n"
                       "X-GNOME-Autostart-Delay=10\nHidden=false\n[Desktop Action Mostrar]\n"
                       "Exec=zib\n");
    // Switched off by GNOME's session settings: on again, the rest as it was.
    writeEntry(
        "[Desktop Entry]\nExec=zib --hidden\nX-GNOME-Autostart-enabled=false\nName=Mi ZIB\n");
    ASSERT_TRUE(zib::platform::setStartsWithSession(true, &error)) << error.toStdString();
    EXPECT_EQ(entry(), "[Desktop Entry]\nExec=zib --hidden\nX-GNOME-Autostart-enabled=true\n"
                       "Name=Mi ZIB\n");
    EXPECT_TRUE(QFile::exists(zib::platform::autostartEntryPath())) << "edited, so not removed";
}

// A link at the entry's place is never written through: its target stays as it was.
TEST_F(Autostart, ALinkedEntryIsReplacedAtItsOwnPlaceOrLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral("config/autostart"))));
    const QString path = zib::platform::autostartEntryPath();
    const QString target = m_home.filePath(QStringLiteral("dotfiles-entry"));
    const auto link = [&](const QByteArray &text) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
    };
    const auto targetText = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QString error;
    ASSERT_TRUE(zib::platform::setStartsWithSession(true, &error)) << error.toStdString();
    const QByteArray ownEntry = entry();

    // Not an entry of zib's: unchecked, and ticking says why and changes nothing.
    link("my own notes\n");
    EXPECT_FALSE(zib::platform::startsWithSession());
    EXPECT_FALSE(zib::platform::setStartsWithSession(true, &error));
    EXPECT_TRUE(error.contains(path) && error.contains(QStringLiteral("left as it is")))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(targetText(), "my own notes\n");
    EXPECT_TRUE(zib::platform::setStartsWithSession(false, &error));
    EXPECT_EQ(targetText(), "my own notes\n");

    // Zib's entry through a link: unticking writes the hidden entry in the link's place.
    link(ownEntry);
    EXPECT_TRUE(zib::platform::startsWithSession());
    ASSERT_TRUE(zib::platform::setStartsWithSession(false, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(entry().contains("\nHidden=true\n"));
    EXPECT_EQ(targetText(), ownEntry);
    EXPECT_FALSE(zib::platform::startsWithSession());

    // A dangling link is not ZIB's to replace either.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(m_home.filePath(QStringLiteral("gone")), path));
    EXPECT_FALSE(zib::platform::startsWithSession());
    EXPECT_FALSE(zib::platform::setStartsWithSession(true, &error));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_FALSE(QFile::exists(m_home.filePath(QStringLiteral("gone"))));
}

TEST_F(Autostart, SaysWhyTheEntryCannotBeWrittenOrRemoved) {
    // A file where the configuration folder should be: no folder can be made under it.
    QFile blocker(m_home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    useConfigHome(blocker.fileName() + QStringLiteral("/config"));
    QString error;
    EXPECT_FALSE(zib::platform::setStartsWithSession(true, &error));
    EXPECT_TRUE(error.contains(blocker.fileName())) << error.toStdString();
    EXPECT_FALSE(zib::platform::startsWithSession());

    // A folder where the entry should be: it is no entry, nothing to switch off, and it
    // stays.
    useConfigHome(m_home.filePath(QStringLiteral("config")));
    ASSERT_TRUE(QDir().mkpath(zib::platform::autostartEntryPath() + QStringLiteral("/inside")));
    error.clear();
    EXPECT_TRUE(zib::platform::setStartsWithSession(false, &error)) << error.toStdString();
    EXPECT_FALSE(zib::platform::setStartsWithSession(true, &error));
    EXPECT_TRUE(error.contains(zib::platform::autostartEntryPath())) << error.toStdString();
    EXPECT_TRUE(QDir(zib::platform::autostartEntryPath() + QStringLiteral("/inside")).exists());
}

} // namespace
