#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zib::cli {

enum class Catalog { Emoticons, Pictures, Acronyms };

// One row of a catalog as the command line shows it: the key a user picks it by and the
// text a click on it copies (a name and its code, an index and its code, an acronym and its
// meaning).
struct Entry {
    Catalog catalog;
    int row;
    QString key;
    QString text;

    bool operator==(const Entry &other) const {
        return catalog == other.catalog && row == other.row;
    }
    QString line() const { return key + QLatin1Char('\t') + text; }
};

// "emoticons", "pictures" or "acronyms".
std::optional<Catalog> catalogNamed(const QString &name);

// Every row of a catalog in the window's order, read from the tables the window fills its
// lists from.
QList<Entry> entries(Catalog catalog);

// The form texts are compared in: accents dropped, case folded, blanks trimmed and joined.
QString folded(const QString &text);

// Emoticons and acronyms whose name, acronym or meaning equals text, ignoring case and
// accents, then those that contain it; each group in the window's order, emoticons first,
// no entry twice. Empty for a text with nothing to look for.
QList<Entry> lookup(const QString &text);

// The lines of entries, each ended by a newline.
QString lines(const QList<Entry> &found);

// The text --copy puts on the clipboard for key: a line printed by --list or --lookup gives
// its text; an emoticon name its code, a picture index its code, an acronym its meaning and
// a meaning its acronym, as a click on them in the window copies, from the first row that
// matches (names and acronyms ignoring case and accents). Nothing for an unknown key.
std::optional<QString> copyText(const QString &key);

} // namespace zib::cli
