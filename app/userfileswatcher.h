#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace zib {

// Tells when one of the user's files may have changed: the files themselves and the folders
// that hold them, or the nearest folder above that exists, so that folders and files made
// while ZIB runs are seen too. Changes that come in a burst (an editor that
// writes a copy and renames it) are told once, a moment after the last.
class UserFilesWatcher : public QObject {
    Q_OBJECT

public:
    UserFilesWatcher(const QStringList &files, QObject *parent);

    QStringList watched() const;

signals:
    void changed();

private:
    void watchWhatExists();

    QStringList m_files;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

} // namespace zib
