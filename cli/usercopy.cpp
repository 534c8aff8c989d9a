#include "cli/usercopy.h"

#include "text/utf8text.h"
#include "userstate/userfiles.h"
#include "userstate/userrows.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zib::cli {

namespace {

// What a user's table is read in: a few reads for the largest, and pages made once.
constexpr std::size_t kBufferSize = 128 * 1024;

// Whether field folds to folded; most fields of a large table are told apart by their first
// byte, here, before foldsTo reads them as text.
bool fieldFoldsTo(std::string_view field, std::string_view folded) {
    if (!field.empty() && !folded.empty()) {
        const auto first = static_cast<unsigned char>(field.front());
        const char lower = first >= 'A' && first <= 'Z' ? char(first + ('a' - 'A')) : char(first);
        if (first < 0x80 && first != ' ' && first != '\t' && lower != folded.front())
            return false;
    }
    return foldsTo(field, folded);
}

struct Scan {
    bool keyFound = false;
    std::string text; // the row's text, for a key found
    bool textMatched = false;
};

// The row the merge reads from line (parseUserTable), if it reads one: a line it leaves out
// is left out here too.
bool rowOf(Entry::Kind kind, const std::string &path, std::string_view line, Entry &row) {
    Problems ignored;
    UserTable table = parseUserTable(kind, path, line, ignored);
    if (table.rows.empty())
        return false;
    row = std::move(table.rows.front());
    return true;
}

// A user's table line by line, as takeLine parts it, through a buffer of its own: the lines
// past a row found are never read, and a large table is never held whole.
class LineReader {
public:
    explicit LineReader(std::vector<char> &buffer) : m_buffer(buffer) {}
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;
    ~LineReader() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // False where the merge reads no rows: a missing or unreadable file, or one too large.
    bool open(const std::string &path) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        return m_fd >= 0 && ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode) &&
               std::size_t(info.st_size) <= kLargestUserTable;
    }

    std::optional<std::string_view> next() {
        for (;;) {
            char *const data = m_buffer.data();
            if (const void *found = std::memchr(data + m_begin, '\n', m_end - m_begin)) {
                const auto newline = std::size_t(static_cast<const char *>(found) - data);
                const std::string_view line(data + m_begin, newline - m_begin);
                m_begin = newline + 1;
                if (std::exchange(m_skipping, false))
                    continue;
                return line;
            }
            if (m_ended) {
                if (m_begin == m_end || m_skipping)
                    return std::nullopt;
                const std::string_view line(data + m_begin, m_end - m_begin);
                m_begin = m_end;
                return line;
            }
            std::memmove(data, data + m_begin, m_end - m_begin);
            m_end -= m_begin;
            m_begin = 0;
            if (m_end == m_buffer.size()) {
                // Longer than the buffer, so far beyond kLongestUserLine: no row. Its end is
                // looked for in what follows.
                m_skipping = true;
                m_end = 0;
            }
            const ssize_t got = ::read(m_fd, data + m_end, m_buffer.size() - m_end);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                m_ended = true;
                continue;
            }
            const bool first = m_read == 0;
            m_end += std::size_t(got);
            m_read += std::size_t(got);
            constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
            if (first && std::string_view(data, m_end).substr(0, 3) == kByteOrderMark)
                m_begin = kByteOrderMark.size();
        }
    }

private:
    std::vector<char> &m_buffer;
    int m_fd = -1;
    std::size_t m_begin = 0, m_end = 0, m_read = 0;
    bool m_ended = false, m_skipping = false;
};

// The first row of the table at path whose key folds to folded; for acronyms also whether a
// row before it has a meaning that does.
Scan scanTable(Entry::Kind kind, const std::string &path, std::string_view folded,
               std::vector<char> &buffer) {
    Scan scan;
    LineReader reader(buffer);
    if (!reader.open(path))
        return scan;
    while (const std::optional<std::string_view> next = reader.next()) {
        std::string_view line = *next;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The fields as the merge trims and folds them; blanks at their ends fold away.
        const void *tab = std::memchr(line.data(), '\t', line.size());
        const std::size_t keyEnd =
            tab ? std::size_t(static_cast<const char *>(tab) - line.data()) : line.size();
        Entry row;
        if (fieldFoldsTo(line.substr(0, keyEnd), folded) && rowOf(kind, path, line, row)) {
            scan.keyFound = true;
            scan.text = std::move(row.copied);
            return scan;
        }
        if (kind == Entry::Kind::Acronym && !scan.textMatched && tab &&
            fieldFoldsTo(line.substr(keyEnd + 1), folded) && rowOf(kind, path, line, row))
            scan.textMatched = true;
    }
    return scan;
}

} // namespace

UserCopy copyFromUserRows(std::string_view key, const UserPaths &paths) {
    // A listed line names its row by key and text exactly; the merge answers it.
    if (key.find('\t') != std::string_view::npos)
        return {UserCopy::Undecided, {}};
    const std::string folded = foldedName(key);
    if (folded.empty())
        return {};
    // The window's order: an emoticon's name, then an acronym, then a meaning. The merge
    // leaves out a row whose key an earlier row or a built-in one has, and no built-in row
    // has this one, so the first row with it is the one the merge keeps.
    std::vector<char> buffer(kBufferSize);
    Scan scan = scanTable(Entry::Kind::Emoticon, paths.emoticons(), folded, buffer);
    if (!scan.keyFound)
        scan = scanTable(Entry::Kind::Acronym, paths.acronyms(), folded, buffer);
    if (scan.keyFound)
        return {UserCopy::Found, std::move(scan.text)};
    // A meaning's row stands only where no row before it took its acronym.
    return {scan.textMatched ? UserCopy::Undecided : UserCopy::None, {}};
}

} // namespace zib::cli
