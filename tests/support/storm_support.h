#pragma once

// What both storms of random input share: their settings from the environment and the set of
// texts a copy may ever put on the clipboard.

#include "catalogs/palette.h"
#include "catalogs/tables.h"

#include <QSet>
#include <QString>

namespace zib::storm {

// A number from the environment (decimal or 0x...), or the fallback when unset or malformed.
inline quint32 envNumber(const char *name, quint32 fallback) {
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok, 0);
    return ok ? value : fallback;
}

// Every emoticon code, palette code, acronym and meaning.
inline QSet<QString> catalogTexts() {
    QSet<QString> texts;
    for (const zib::TableRow &e : zib::kEmoticons)
        texts << QString::fromUtf8(e.copied);
    for (const zib::TableRow &picture : zib::kPictures)
        texts << QString::fromLatin1(picture.copied);
    for (const zib::TableRow &row : zib::kAcronyms)
        texts << QString::fromUtf8(row.name) << QString::fromUtf8(row.copied);
    return texts;
}

} // namespace zib::storm
