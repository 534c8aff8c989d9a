#include "cli/catalog.h"

#include "catalogs/acronymdata.h"
#include "catalogs/emoticons.h"
#include "catalogs/palette.h"

namespace zib::cli {

namespace {

// Emoticons and acronyms: what --lookup searches.
QList<Entry> searchable() {
    return entries(Catalog::Emoticons) + entries(Catalog::Acronyms);
}

// The field a lookup or a copy compares: the key, and for acronyms the meaning too.
bool anyField(const Entry &entry, const QString &query,
              bool (*match)(const QString &, const QString &)) {
    if (match(folded(entry.key), query))
        return true;
    return entry.catalog == Catalog::Acronyms && match(folded(entry.text), query);
}

bool equal(const QString &field, const QString &query) {
    return field == query;
}
bool contains(const QString &field, const QString &query) {
    return field.contains(query);
}

std::optional<QString> firstText(const QList<Entry> &candidates, const QString &query,
                                 bool byText) {
    for (const Entry &entry : candidates)
        if (folded(byText ? entry.text : entry.key) == query)
            return byText ? entry.key : entry.text;
    return std::nullopt;
}

} // namespace

std::optional<Catalog> catalogNamed(const QString &name) {
    if (name == QLatin1String("emoticons"))
        return Catalog::Emoticons;
    if (name == QLatin1String("pictures"))
        return Catalog::Pictures;
    if (name == QLatin1String("acronyms"))
        return Catalog::Acronyms;
    return std::nullopt;
}

QList<Entry> entries(Catalog catalog) {
    QList<Entry> rows;
    switch (catalog) {
    case Catalog::Emoticons:
        for (int n = 0; n < kEmoticonCount; ++n)
            rows.append({catalog, n, QString::fromUtf8(kEmoticons[n].name),
                         QString::fromUtf8(kEmoticons[n].code)});
        break;
    case Catalog::Pictures:
        for (int n = 0; n < kPaletteCount; ++n)
            rows.append({catalog, n, QString::number(n), QString::fromUtf8(PaletteCodes[n])});
        break;
    case Catalog::Acronyms:
        for (int n = 0; n < kAcronymCount; ++n)
            rows.append({catalog, n, QString::fromUtf8(kAcronymRows[n].acronym),
                         QString::fromUtf8(kAcronymRows[n].meaning)});
        break;
    }
    return rows;
}

QString folded(const QString &text) {
    const QString decomposed = text.simplified().normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            kept.append(c);
    return kept.toCaseFolded();
}

QList<Entry> lookup(const QString &text) {
    const QString query = folded(text);
    QList<Entry> found;
    if (query.isEmpty())
        return found;
    const QList<Entry> all = searchable();
    for (const auto match : {equal, contains})
        for (const Entry &entry : all)
            if (anyField(entry, query, match) && !found.contains(entry))
                found.append(entry);
    return found;
}

QString lines(const QList<Entry> &found) {
    QString out;
    for (const Entry &entry : found)
        out += entry.line() + QLatin1Char('\n');
    return out;
}

std::optional<QString> copyText(const QString &key) {
    for (const Catalog catalog : {Catalog::Emoticons, Catalog::Pictures, Catalog::Acronyms})
        for (const Entry &entry : entries(catalog))
            if (entry.line() == key)
                return entry.text;
    const QString query = folded(key);
    if (query.isEmpty())
        return std::nullopt;
    if (auto code = firstText(entries(Catalog::Emoticons), query, false))
        return code;
    if (auto code = firstText(entries(Catalog::Pictures), query, false))
        return code;
    const QList<Entry> acronyms = entries(Catalog::Acronyms);
    if (auto meaning = firstText(acronyms, query, false))
        return meaning;
    return firstText(acronyms, query, true);
}

} // namespace zib::cli
