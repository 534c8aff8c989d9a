#include "catalogs/acronyms.h"

namespace zib {

int firstRowWithMeaning(std::string_view meaning) {
    for (int row = 0; row < kAcronymCount; ++row)
        if (meaning == kAcronymRows[row].meaning)
            return row;
    return -1;
}

} // namespace zib
