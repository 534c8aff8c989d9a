// The autostart entry in a private XDG_CONFIG_HOME: written, read back, switched off by a
// desktop, removed, and the faults that keep it from being written.

#include "platform/autostart.h"

#include <QDir>
#include <QFile>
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

// A desktop's session settings switch an entry off in the file itself; ticking the item
// again writes it on.
TEST_F(Autostart, AnEntrySwitchedOffByTheDesktopDoesNotCount) {
    const struct {
        const char *text;
        bool starts;
    } cases[] = {
        {"[Desktop Entry]\nExec=zib --hidden\n", true},
        {"[Desktop Entry]\nExec=zib --hidden\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=zib\n[Desktop Action Mostrar]\nHidden=true\n", true},
    };
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral("config/autostart"))));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QFile file(zib::platform::autostartEntryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        EXPECT_EQ(zib::platform::startsWithSession(), c.starts);
    }
    QString error;
    ASSERT_TRUE(zib::platform::setStartsWithSession(true, &error));
    EXPECT_TRUE(zib::platform::startsWithSession());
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

    // A folder, not empty, where the entry should be: it is no entry, and it cannot go.
    useConfigHome(m_home.filePath(QStringLiteral("config")));
    ASSERT_TRUE(QDir().mkpath(zib::platform::autostartEntryPath() + QStringLiteral("/inside")));
    error.clear();
    EXPECT_FALSE(zib::platform::setStartsWithSession(false, &error));
    EXPECT_TRUE(error.contains(zib::platform::autostartEntryPath())) << error.toStdString();
    error.clear();
    EXPECT_FALSE(zib::platform::setStartsWithSession(true, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
