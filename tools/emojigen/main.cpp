// emojigen EMOJI-TEST.txt ANNOTATIONS.xml DERIVED.xml EMOJINAMES.tsv CODEEMOJI.tsv
//          EMOTICONS.tsv PICTURES.tsv OUT.cpp
// Writes the emoji tables as C++, or stops at the first fault with "file:line: message" and a
// non-zero status, writing nothing.

#include "emojigen/emojigen.h"
#include "tablegen/tablegen.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

// With no slash in path, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string
// comes back; "data/es.xml" gives "es.xml".
std::string fileName(const std::string &path) {
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

int main(int argc, char **argv) {
    using namespace zib;
    if (argc != 9) {
        std::cerr << "usage: emojigen EMOJI-TEST.txt ANNOTATIONS.xml DERIVED.xml "
                     "EMOJINAMES.tsv CODEEMOJI.tsv EMOTICONS.tsv PICTURES.tsv OUT.cpp\n";
        return 2;
    }
    // files[n] holds the contents of argv[n + 1], so the emoji list is files[0] and the picture
    // table files[6]; the calls below rely on that offset.
    std::string files[7];
    for (int n = 0; n < 7; ++n) {
        if (!tablegen::readFile(argv[n + 1], files[n])) {
            std::cerr << argv[n + 1] << ": cannot be read\n";
            return 1;
        }
    }
    std::string error;
    std::vector<emojigen::TestEntry> entries;
    std::vector<tablegen::Row> emoticons, pictures;
    if (!emojigen::readEmojiTest(argv[1], files[0], entries, error) ||
        !tablegen::readTable(argv[6], files[5], tablegen::kEmoticonRules, emoticons, error) ||
        !tablegen::readTable(argv[7], files[6], tablegen::kPictureRules, pictures, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    // Filled before the own names and the code table are read, since both readers check their
    // emoji against it.
    std::set<std::string> fullyQualified;
    for (const auto &entry : entries)
        fullyQualified.insert(entry.text);
    emojigen::Annotations names;
    emojigen::readCldrAnnotations(files[1], names);
    emojigen::readCldrAnnotations(files[2], names);
    // The project's names get a map of their own because readOwnNames checks its rows against
    // CLDR's; they join names only afterwards, in time for buildEmoji, which needs a name for each
    // entry.
    emojigen::Annotations own;
    // A name's position here is its emoticon's row number, by which CodeEmojiTable is indexed.
    std::vector<std::string> emoticonNames;
    for (const auto &row : emoticons)
        emoticonNames.push_back(row.name);
    std::vector<emojigen::Emoji> emoji;
    emojigen::CodeEmojiTable codes;
    if (!emojigen::readOwnNames(argv[4], files[3], fullyQualified, names, own, error) ||
        !emojigen::readCodeEmoji(argv[5], files[4], emoticonNames, int(pictures.size()),
                                 fullyQualified, codes, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (auto &[key, annotation] : own)
        names[key] = annotation;
    if (!emojigen::buildEmoji(argv[1], entries, names, emoji, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const std::string sources = fileName(argv[1]) + ", CLDR's Spanish " + fileName(argv[2]) + ", " +
                                fileName(argv[4]) + " and " + fileName(argv[5]);
    // The tables go to a neighbouring file first, so an earlier out stays whole until the rename
    // replaces it.
    const std::string out = argv[8], partial = out + ".partial";
    {
        // The block closes the stream before the rename; the flush below brings out write errors
        // that buffering could hide until then.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!(file << emojigen::sourceText(emoji, codes, sources)) || !file.flush()) {
            std::cerr << "emojigen: cannot write " << out << "\n";
            std::remove(partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), out.c_str()) != 0) {
        std::cerr << "emojigen: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
