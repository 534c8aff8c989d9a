// assetgen SOURCE.txt OUTPUT: turns one pixel-art source into a .gif or .ico,
// chosen by OUTPUT's extension. The output is written only when the source is sound.

#include "gifwrite.h"
#include "icowrite.h"
#include "pixelart.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

bool endsWith(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: assetgen SOURCE.txt OUTPUT.gif|OUTPUT.ico\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];
    const bool gif = endsWith(output, ".gif");
    if (!gif && !endsWith(output, ".ico")) {
        std::cerr << "assetgen: " << output << ": output must end in .gif or .ico\n";
        return 2;
    }

    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << "assetgen: " << source << ": cannot open\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    std::vector<std::uint8_t> bytes;
    try {
        using namespace zib::assetgen;
        bytes = gif ? encodeGif(parsePicture(text.str(), source))
                    : encodeIco(parseIcon(text.str(), source));
    } catch (const zib::assetgen::SourceError &e) {
        std::cerr << e.what() << '\n';
        return 1;
    }

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "assetgen: " << output << ": cannot write\n";
        return 1;
    }
    return 0;
}
