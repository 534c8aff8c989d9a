// zib-paste: pastes the text on its standard input into the window that has the keyboard
// focus, for zib --copy KEY --paste and for the window's insertions. It serves the text
// itself until that window has read it, then gives the selection back what it held. A
// program of its own, so that zib's other commands load no X library.
//
// Options: --own-window ID (repeated): windows of the caller that a paste never goes into.
// Exit status: 0 the window read the text; 1 it did not, with one line on stderr saying
// why; 2 input that is no UTF-8 text, or an unknown option.

#include "clipkeeper/handoff.h"
#include "paste/paste.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char **argv) {
    zib::paste::Request request;
    request.ownClass = "zib";
    for (int i = 1; i < argc; ++i) {
        char *end = nullptr;
        if (std::strcmp(argv[i], "--own-window") == 0 && i + 1 < argc) {
            const unsigned long window = std::strtoul(argv[++i], &end, 0);
            if (*end == '\0')
                request.ownWindows.push_back(std::uint32_t(window));
            continue;
        }
        std::fprintf(stderr, "zib-paste: unknown option %s\n", argv[i]);
        return 2;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, std::size_t(got));
        if (text.size() > zib::clipkeeper::kMaxInput)
            return 2;
    }
    if (text.empty() || !zib::clipkeeper::isUtf8(text))
        return 2;
    request.text = text;
    const zib::paste::Result result = zib::paste::pasteIntoFocusedWindow(request);
    zib::paste::giveBackInBackground(request.display, result.selection, result.previous);
    if (result.outcome == zib::paste::Result::Pasted)
        return 0;
    std::fprintf(stderr, "zib: nothing pasted: %s\n", result.message.c_str());
    return 1;
}
