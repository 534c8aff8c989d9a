#include "cli/encoding.h"

#include <algorithm>
#include <cerrno>

#include <iconv.h>
#include <langinfo.h>

namespace zib::cli {

namespace {

// The C locale's codeset: its texts are taken as UTF-8, as they were before locales mattered.
bool passesThrough(std::string_view codeset) {
    return codeset == "UTF-8" || codeset == "utf8" || codeset == "ANSI_X3.4-1968" ||
           codeset == "ASCII" || codeset.empty();
}

class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// The length of the UTF-8 sequence that starts with lead, 1 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

LocaleEncoding::LocaleEncoding() : LocaleEncoding(nl_langinfo(CODESET)) {}

LocaleEncoding::LocaleEncoding(std::string codeset)
    : m_codeset(std::move(codeset)), m_passThrough(passesThrough(m_codeset)) {}

std::string LocaleEncoding::convert(std::string_view text, const char *to, const char *from,
                                    std::string_view missing) const {
    Converter converter(to, from);
    if (!converter.ok())
        return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    char *in = const_cast<char *>(text.data());
    std::size_t inLeft = text.size();
    const bool fromUtf8 = std::string_view(from) == "UTF-8";
    while (inLeft > 0) {
        char buffer[256];
        char *put = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t done = iconv(converter.get(), &in, &inLeft, &put, &room);
        out.append(buffer, std::size_t(put - buffer));
        if (done != std::size_t(-1) || errno == E2BIG)
            continue;
        // A byte or character the other side cannot take: the byte as it is, or the whole
        // UTF-8 character replaced, and on.
        const std::size_t skip =
            fromUtf8 ? std::min(inLeft, sequenceLength(static_cast<unsigned char>(*in))) : 1;
        out.append(fromUtf8 ? missing : std::string_view(in, 1));
        in += skip;
        inLeft -= skip;
    }
    return out;
}

std::string LocaleEncoding::toUtf8(std::string_view local) const {
    if (m_passThrough)
        return std::string(local);
    return convert(local, "UTF-8", m_codeset.c_str(), {});
}

std::string LocaleEncoding::fromUtf8(std::string_view utf8) const {
    if (m_passThrough)
        return std::string(utf8);
    return convert(utf8, m_codeset.c_str(), "UTF-8", "?");
}

} // namespace zib::cli
