#pragma once

// The locale's character encoding at the command line: arguments come in it and output
// goes out in it, while the program works in UTF-8.

#include <string>
#include <string_view>

namespace zib::cli {

class LocaleEncoding {
public:
    // The encoding of the locale the environment chose (LC_ALL, LC_CTYPE, LANG); call after
    // setlocale(LC_CTYPE, ""). UTF-8, and the C locale's ASCII, pass through unchanged.
    LocaleEncoding();
    // For tests: a named encoding, as iconv knows it.
    explicit LocaleEncoding(std::string codeset);

    const std::string &codeset() const { return m_codeset; }

    // A text in the locale's encoding as UTF-8; bytes that are not valid in it stay as they
    // are, so they match nothing.
    std::string toUtf8(std::string_view local) const;

    // A UTF-8 text in the locale's encoding; a character the encoding lacks becomes "?".
    std::string fromUtf8(std::string_view utf8) const;

private:
    std::string convert(std::string_view text, const char *to, const char *from,
                        std::string_view missing) const;

    std::string m_codeset;
    bool m_passThrough = true;
};

} // namespace zib::cli
