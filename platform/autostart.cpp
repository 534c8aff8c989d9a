#include "platform/autostart.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zib::platform {
namespace {

const char kEntry[] = "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Zib\n"
                      "Comment=Emoticones y acronimos\n"
                      "Exec=zib --hidden\n"
                      "Icon=zib\n"
                      "Terminal=false\n"
                      "X-GNOME-Autostart-enabled=true\n";

// What the entry at the path is.
struct EntryFile {
    bool exists = false;   // anything at the path, a dangling link too
    bool isLink = false;   // a symbolic link
    bool readable = false; // a plain file (or a link to one) read whole
    QByteArray bytes;      // what it holds
    QByteArrayList lines;  // the same, a line each, line ends aside
    bool runsZib = false;  // a [Desktop Entry] group whose Exec runs zib
    bool switchedOff = false;
};

QString reasonOf(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// A "key=value" line of the [Desktop Entry] group: its key and value, trimmed.
bool keyAndValue(const QByteArray &line, QByteArray &key, QByteArray &value) {
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0)
        return false;
    key = line.left(equals).trimmed();
    value = line.mid(equals + 1).trimmed();
    return true;
}

// True when value is an Exec line whose program is zib.
bool execRunsZib(const QByteArray &value) {
    QByteArray program = value.split(' ').value(0);
    if (program.size() >= 2 && program.startsWith('"') && program.endsWith('"'))
        program = program.mid(1, program.size() - 2);
    return program == "zib" || program.endsWith("/zib");
}

EntryFile readEntry(const QString &path) {
    EntryFile entry;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return entry;
    entry.exists = true;
    entry.isLink = S_ISLNK(info.st_mode);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return entry;
    entry.bytes = file.readAll();
    entry.readable = true;
    entry.lines = entry.bytes.split('\n');
    if (!entry.lines.isEmpty() && entry.lines.back().isEmpty())
        entry.lines.removeLast();
    bool inEntry = false;
    for (QByteArray &line : entry.lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray content = line.trimmed();
        if (content.startsWith('[')) {
            inEntry = content == "[Desktop Entry]";
            continue;
        }
        QByteArray key, value;
        if (!inEntry || !keyAndValue(content, key, value))
            continue;
        if (key == "Exec")
            entry.runsZib = execRunsZib(value);
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            entry.switchedOff = true;
    }
    return entry;
}

// The entry's lines with Hidden set to hidden in its [Desktop Entry] group (added there only
// to hide it; GNOME's own switch turned on again where hidden is false), every other line as
// it was.
QByteArray withHidden(const QByteArrayList &lines, bool hidden) {
    QByteArray text;
    bool inEntry = false;
    bool hiddenWritten = !hidden;
    const QByteArray hiddenLine = hidden ? "Hidden=true" : "Hidden=false";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const QByteArray content = line.trimmed();
        QByteArray key, value;
        if (content.startsWith('[')) {
            if (inEntry && !hiddenWritten) {
                text += hiddenLine + '\n';
                hiddenWritten = true;
            }
            inEntry = content == "[Desktop Entry]";
        } else if (inEntry && keyAndValue(content, key, value)) {
            if (key == "Hidden") {
                text += hiddenLine + '\n';
                hiddenWritten = true;
                continue;
            }
            if (!hidden && key == "X-GNOME-Autostart-enabled" && value == "false") {
                text += "X-GNOME-Autostart-enabled=true\n";
                continue;
            }
        }
        text += line + '\n';
    }
    if (inEntry && !hiddenWritten)
        text += hiddenLine + '\n';
    return text;
}

// Replaces whatever is at path (a symbolic link included, never its target) with contents:
// written to a new file beside it, flushed and renamed into place, so the entry is whole
// or as it was.
bool replaceEntry(const QString &path, const QByteArray &contents, QString *error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("%1: cannot make the folder").arg(folder);
        return false;
    }
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.zib.desktop.XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(folder, reasonOf(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t written = ::write(fd, contents.constData() + done, contents.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += written;
    }
    bool whole = done == contents.size() && ::fsync(fd) == 0;
    int code = done == contents.size() ? errno : (errno ? errno : ENOSPC);
    if (::close(fd) != 0 && whole) {
        whole = false;
        code = errno;
    }
    const QByteArray name = QFile::encodeName(path);
    if (whole && ::rename(temporary.constData(), name.constData()) != 0) {
        whole = false;
        code = errno;
    }
    if (!whole) {
        ::unlink(temporary.constData());
        *error = QStringLiteral("%1: %2").arg(path, reasonOf(code));
        return false;
    }
    return true;
}

} // namespace

QString autostartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/zib.desktop");
}

bool startsWithSession() {
    const EntryFile entry = readEntry(autostartEntryPath());
    return entry.readable && entry.runsZib && !entry.switchedOff;
}

bool setStartsWithSession(bool start, QString *error) {
    const QString path = autostartEntryPath();
    const EntryFile entry = readEntry(path);
    if (!entry.exists)
        return start ? replaceEntry(path, kEntry, error) : true;
    if (!entry.readable || !entry.runsZib) {
        // Someone else's file, or none ZIB can read: nothing of it is ZIB's to change.
        if (!start)
            return true;
        *error = QStringLiteral("%1 is not an entry that starts zib (%2); it is left as it is")
                     .arg(path, !entry.readable ? QStringLiteral("not a file ZIB can read")
                                                : QStringLiteral("it runs another program"));
        return false;
    }
    if (!start && !entry.isLink && entry.bytes == kEntry) {
        if (QFile::remove(path))
            return true;
        *error = QStringLiteral("%1: %2").arg(path, reasonOf(errno));
        return false;
    }
    if (start && !entry.switchedOff)
        return true;
    return replaceEntry(path, withHidden(entry.lines, !start), error);
}

} // namespace zib::platform
