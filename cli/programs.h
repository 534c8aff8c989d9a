#pragma once

#include <string>
#include <string_view>

namespace zib::cli {

// A program the package keeps to itself (the window, the clipboard keeper), found from this
// executable's own place, never through PATH or the working directory: in the package's
// private folder, as installed, or beside this executable, as built. Empty when neither
// holds it.
std::string privateProgram(std::string_view name);

} // namespace zib::cli
