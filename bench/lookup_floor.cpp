// A plain C++ lookup of the rows zib --lookup and --list print, the floor they are measured
// against: the same tables, an ASCII-only case-blind comparison, no ranking, no accents.
//   lookup_floor --lookup TEXT | --list acronyms

#include "catalogs/tables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string lower(const char *text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

void print(const char *key, const char *text) {
    std::string line(key);
    line += '\t';
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) {
        for (const zib::TableRow &row : zib::kAcronyms)
            print(row.name, row.copied);
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "--lookup") != 0)
        return 2;
    const std::string query = lower(argv[2]);
    bool found = false;
    for (const zib::TableRow &e : zib::kEmoticons)
        if (lower(e.name).find(query) != std::string::npos) {
            print(e.name, e.copied);
            found = true;
        }
    for (const zib::TableRow &row : zib::kAcronyms)
        if (lower(row.name).find(query) != std::string::npos ||
            lower(row.copied).find(query) != std::string::npos) {
            print(row.name, row.copied);
            found = true;
        }
    return found ? 0 : 1;
}
