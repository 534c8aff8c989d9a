// tablegen EMOTICONS.tsv PICTURES.tsv ACRONYMS.tsv TABLES.h TABLES.cpp
// Writes the built-in tables as C++, or stops at the first malformed row with
// "file:line: message" and a non-zero status, writing nothing.

#include "tablegen/tablegen.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

// Writes beside path and renames into place, so a failed write leaves no half file.
bool writeFile(const std::string &path, const std::string &contents) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!(out << contents) || !out.flush())
            return false;
    }
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

std::string fileName(const std::string &path) {
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

int main(int argc, char **argv) {
    using namespace zib::tablegen;
    if (argc != 6) {
        std::cerr << "usage: tablegen EMOTICONS.tsv PICTURES.tsv ACRONYMS.tsv TABLES.h "
                     "TABLES.cpp\n";
        return 2;
    }
    Tables tables;
    const struct {
        const char *path;
        const TableRules &rules;
        std::vector<Row> &rows;
    } inputs[] = {{argv[1], kEmoticonRules, tables.emoticons},
                  {argv[2], kPictureRules, tables.pictures},
                  {argv[3], kAcronymRules, tables.acronyms}};
    for (const auto &input : inputs) {
        std::string contents, error;
        if (!readFile(input.path, contents)) {
            std::cerr << input.path << ": cannot be read\n";
            return 1;
        }
        if (!readTable(input.path, contents, input.rules, input.rows, error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    const std::string sources =
        fileName(argv[1]) + ", " + fileName(argv[2]) + " and " + fileName(argv[3]);
    const std::string header = argv[4], source = argv[5];
    if (!writeFile(header, headerText(tables, sources)) ||
        !writeFile(source, sourceText(tables, sources))) {
        std::cerr << "tablegen: cannot write " << header << " and " << source << "\n";
        std::remove(header.c_str());
        std::remove(source.c_str());
        return 1;
    }
    return 0;
}
