#include "catalogs/acronyms.h"

namespace zib {

int firstRowWithMeaning(const QString &meaning) {
    const QByteArray utf8 = meaning.toUtf8();
    for (int row = 0; row < kAcronymCount; ++row)
        if (utf8 == kAcronymRows[row].meaning)
            return row;
    return -1;
}

} // namespace zib
