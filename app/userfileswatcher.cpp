#include "app/userfileswatcher.h"

#include <QFileInfo>

namespace zib {

namespace {

constexpr int kSettleMs = 150;

} // namespace

UserFilesWatcher::UserFilesWatcher(const QStringList &files, QObject *parent)
    : QObject(parent), m_files(files) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &UserFilesWatcher::changed);
    auto touched = [this] {
        watchWhatExists(); // a file replaced by a rename is a new file to watch
        m_settle.start();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, touched);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, touched);
    watchWhatExists();
}

QStringList UserFilesWatcher::watched() const {
    return m_watcher.files() + m_watcher.directories();
}

void UserFilesWatcher::watchWhatExists() {
    QStringList paths;
    for (const QString &file : m_files) {
        const QFileInfo info(file);
        if (info.exists())
            paths << file;
        // The nearest folder that exists: the folders below it may come later.
        QString folder = info.absolutePath();
        while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
            folder = QFileInfo(folder).absolutePath();
        paths << folder;
    }
    paths.removeDuplicates();
    const QStringList already = watched();
    QStringList added;
    for (const QString &path : paths)
        if (!already.contains(path))
            added << path;
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

} // namespace zib
