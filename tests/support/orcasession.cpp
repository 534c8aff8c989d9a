/*
 * Brings up a screen reader with its speech chain on a test's X session and reads back what was
 * said. The constructor writes the sound and speech settings, then starts the accessibility bus,
 * speech-dispatcher and Orca in that order, waiting for each before it goes on, and throws with
 * the reason when one does not come up. Speech goes from Orca through speech-dispatcher to a shell
 * script that appends a line to a text file, and the queries read that file anew. A test waits for
 * quiet, takes a mark, acts, and then waits for speech past the mark.
 */
#include "orcasession.h"

#include "programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace zib::e2e {

namespace {

// Makes the missing parent directories and replaces what the file held. A directory that could not
// be made shows up as the failed open, which throws. Scripts need ExeOwner passed in, as the
// default lets the owner only read and write.
void writeFile(const QString &path, const QByteArray &contents,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) < 0)
        throw std::runtime_error(("cannot write " + path).toStdString());
    file.close();
    file.setPermissions(permissions);
}

// The last lines of a log for an error message, so a file that cannot be read gives a note and
// does not throw. A final newline makes an empty last element that counts too: of a longer log
// ending so, 15 lines are 14 of text.
QString tail(const QString &path, int lines = 15) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no %1)").arg(path);
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}

} // namespace

OrcaSession::OrcaSession(XSession &x) : m_x(x) {
    const QDir dir(x.directory());
    const QString home = dir.filePath(QStringLiteral("home"));
    m_spokenFile = dir.filePath(QStringLiteral("spoken.txt"));
    m_soundFile = dir.filePath(QStringLiteral("spoken.wav"));
    m_debugLog = dir.filePath(QStringLiteral("orca-debug.txt"));

    // No sound card: ALSA plays into nothing, and the one output module writes down what it
    // is given, an utterance a line, then renders it so that a sound was really made.
    writeFile(home + QStringLiteral("/.asoundrc"), "pcm.!default { type null }\n");
    const QString capture = dir.filePath(QStringLiteral("capture.sh"));
    // Newlines within an utterance become spaces, so that it stays the one line spoken() counts.
    // The line is written before espeak-ng starts, so the text can be there while the sound is
    // not. Each utterance overwrites the sound file but adds to the text.
    writeFile(capture,
              QStringLiteral("#!/bin/sh\n"
                             "text=$(cat | tr '\\n' ' ')\n"
                             "printf '%s\\n' \"$text\" >> '%1'\n"
                             "printf '%s' \"$text\" | espeak-ng -w '%2' --stdin 2>/dev/null\n")
                  .arg(m_spokenFile, m_soundFile)
                  .toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = home + QStringLiteral("/.config/speech-dispatcher");
    writeFile(config + QStringLiteral("/speechd.conf"),
              "AudioOutputMethod \"alsa\"\n"
              "AddModule \"capture\" \"sd_generic\" \"capture.conf\"\n"
              "DefaultModule capture\n");
    writeFile(config + QStringLiteral("/modules/capture.conf"),
              QStringLiteral("GenericExecuteSynth \"printf %s \\'$DATA\\' | %1\"\n"
                             "GenericLanguage \"en\" \"en\" \"utf-8\"\n"
                             "GenericLanguage \"es\" \"es\" \"utf-8\"\n"
                             "AddVoice \"en\" \"MALE1\" \"en\"\n"
                             "AddVoice \"es\" \"MALE1\" \"es\"\n")
                  .arg(capture)
                  .toUtf8());

    x.startDesktopProgram(QStringLiteral("at-spi-bus-launcher"),
                          {QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                           QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1"),
                           QStringLiteral("--screen-reader=1")});
    // A started launcher is not enough: programs find the accessibility bus by this name, so it
    // must have an owner first. A dbus-send that fails counts as not yet, and is tried again until
    // the timeout.
    const bool busUp = waitFor(
        [&] {
            // Asked without activation: that would start a launcher off this session.
            const CommandResult owner = x.run(
                {QStringLiteral("dbus-send"), QStringLiteral("--session"),
                 QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                 QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                 QStringLiteral("string:org.a11y.Bus")});
            return owner.status.success() && owner.out.contains("boolean true");
        },
        x.options().startTimeout, 100ms);
    if (!busUp)
        throw OrcaUnavailable("at-spi-bus-launcher did not come up on the session bus");

    // In the foreground (no --spawn's fork), so that the session stops it by its pid.
    Process &speech =
        x.startDesktopProgram(QStringLiteral("speech-dispatcher"),
                              {QStringLiteral("speech-dispatcher"), QStringLiteral("--run-single"),
                               QStringLiteral("--timeout"), QStringLiteral("0")});
    const QString socket = dir.filePath(QStringLiteral("runtime/speech-dispatcher/speechd.sock"));
    // The wait also ends when the process dies, so that a failed start is told at once and not
    // after the whole timeout. The second check of isRunning catches that case, even if a socket
    // was left behind.
    if (!waitFor([&] { return QFileInfo::exists(socket) || !speech.isRunning(); },
                 x.options().startTimeout) ||
        !speech.isRunning())
        throw OrcaUnavailable(
            ("speech-dispatcher did not start:\n" + x.diagnostics()).toStdString());

    // Orca ends at once where another Orca of the user runs, on any display: it asks pgrep.
    // Desktops of tests run side by side, so here it looks in its own process group alone.
    const QString shims = dir.filePath(QStringLiteral("orca-bin"));
    // The full path matters: this directory comes first on Orca's PATH, so a bare pgrep would
    // start this script again without end.
    writeFile(shims + QStringLiteral("/pgrep"),
              "#!/bin/sh\nexec /usr/bin/pgrep --pgroup 0 \"$@\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With PATH=/usr/bin in the session this gives the shim directory, a colon and /usr/bin. It is
    // handed over through env below, so that only Orca and what it starts find the shim.
    QString path = shims;
    for (const QString &var : x.environment())
        if (var.startsWith(QLatin1String("PATH=")))
            path += QLatin1Char(':') + var.mid(5);
    requireProgram(QStringLiteral("orca"));
    requireProgram(QStringLiteral("pgrep"));
    Process &orca = x.start(QStringLiteral("orca"),
                            {QStringLiteral("env"), QStringLiteral("PATH=") + path,
                             QStringLiteral("orca"), QStringLiteral("--debug-file=") + m_debugLog});
    // Orca says it is on once it speaks.
    if (!waitFor([&] { return !spoken().isEmpty() || !orca.isRunning(); }, 30s) ||
        spoken().isEmpty())
        throw OrcaUnavailable(
            QStringLiteral("Orca spoke nothing within 30 s%1; its log ends:\n%2")
                .arg(orca.isRunning() ? QString() : QStringLiteral(" and ended"), tail(m_debugLog))
                .toStdString());
    // The header of a plain WAV file takes 44 bytes, so a larger file holds samples. QFileInfo
    // keeps what it has read, hence a new one for each look; a file not there yet has size 0.
    if (!waitFor([&] { return QFileInfo(m_soundFile).size() > 44; }, 10s))
        throw OrcaUnavailable("espeak-ng rendered no sound of what Orca said");
}

QStringList OrcaSession::environment() {
    return {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")};
}

// Empty until the first utterance has made the file.
QStringList OrcaSession::spoken() const {
    QFile file(m_spokenFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Safe on an empty file too, as split gives at least one element. "one\ntwo" yields only "one"
    // until the newline after "two" is written.
    lines.removeLast(); // what follows the last line's end, if anything, is not whole yet
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

// The quiet time counts from the call at the earliest, even if the last utterance was long before.
// Reaching the timeout while Orca still talks also returns normally, with nothing to tell the
// caller.
void OrcaSession::waitUntilQuiet(Duration quiet, Duration timeout) const {
    qsizetype seen = mark();
    auto lastChange = std::chrono::steady_clock::now();
    waitFor(
        [&] {
            const qsizetype now = mark();
            if (now != seen) {
                seen = now;
                lastChange = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - lastChange >= quiet;
        },
        timeout, 50ms);
}

::testing::AssertionResult OrcaSession::speaksAfter(qsizetype mark,
                                                    const QRegularExpression &pattern,
                                                    Duration timeout) const {
    // Kept outside the polling, so that a failure can show what had been said at the last try.
    // Each try joins everything since the mark again, so a pattern may span several utterances.
    QString said;
    if (waitFor(
            [&] {
                said = spokenSince(mark).join(QLatin1String(" | "));
                return pattern.match(said).hasMatch();
            },
            timeout, 50ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "Orca said \"" << said.toStdString() << "\", which does not match /"
           << pattern.pattern().toStdString() << "/ (its log: " << m_debugLog.toStdString() << ")";
}

} // namespace zib::e2e
