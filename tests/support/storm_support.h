#pragma once

// What both storms of random input share: their settings from the environment and the set of
// texts a copy may ever put on the clipboard.

#include "catalogs/acronymdata.h"
#include "catalogs/emoticons.h"
#include "catalogs/palette.h"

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
    for (const zib::Emoticon &e : zib::kEmoticons)
        texts << QString::fromUtf8(e.code);
    for (const char *code : zib::PaletteCodes)
        texts << QString::fromLatin1(code);
    for (const zib::AcronymRow &row : zib::kAcronymRows)
        texts << QString::fromUtf8(row.acronym) << QString::fromUtf8(row.meaning);
    return texts;
}

} // namespace zib::storm
