#include "cli/console.h"

#include "cli/catalog.h"

#include <cstdlib>

namespace zib::cli {

namespace {

constexpr int kUsageError = 2;

// Text written in UTF-8; a failed write (a full disk, a closed output) fails the command.
int write(std::FILE *to, const QString &text, int status) {
    const QByteArray bytes = text.toUtf8();
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to) == size_t(bytes.size()) &&
        std::fflush(to) == 0;
    return written ? status : EXIT_FAILURE;
}

} // namespace

std::optional<int> runWithoutDisplay(const Command &command, std::FILE *out, std::FILE *err) {
    switch (command.kind) {
    case Command::Invalid:
        return write(err, QStringLiteral("zib: %1\n").arg(command.error) + usageText(),
                     kUsageError);
    case Command::Help:
        return write(out, usageText(), EXIT_SUCCESS);
    case Command::Version:
        return write(out, versionText(), EXIT_SUCCESS);
    case Command::Lookup: {
        const QList<Entry> found = lookup(command.value);
        return found.isEmpty() ? EXIT_FAILURE : write(out, lines(found), EXIT_SUCCESS);
    }
    case Command::List:
        return write(out, lines(entries(*catalogNamed(command.value))), EXIT_SUCCESS);
    case Command::Copy:
        if (copyText(command.value))
            return std::nullopt;
        return write(err,
                     QStringLiteral("zib: no emoticon, picture, acronym or meaning is '%1'\n")
                         .arg(command.value),
                     EXIT_FAILURE);
    case Command::Window:
    case Command::Show:
    case Command::Toggle:
        break;
    }
    return std::nullopt;
}

} // namespace zib::cli
