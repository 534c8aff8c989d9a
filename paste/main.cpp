// zib-paste: pastes the text on its standard input into the window that has the keyboard
// focus, for zib --copy KEY --paste once the keeper serves that text. A program of its own,
// so that zib's other commands load no X library.
//
// Exit status: 0 pasted; 1 nothing pasted, with one line on stderr saying why; 2 input that
// is no UTF-8 text.

#include "clipkeeper/handoff.h"
#include "paste/paste.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <unistd.h>

int main() {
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
    zib::paste::Request request;
    request.text = text;
    request.ownClass = "zib";
    const zib::paste::Result result = zib::paste::pasteIntoFocusedWindow(request);
    if (result.outcome == zib::paste::Result::Pasted)
        return 0;
    std::fprintf(stderr, "zib: nothing pasted: %s\n", result.message.c_str());
    return 1;
}
