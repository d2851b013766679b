// Builds the combined, scrambled error-text file from the error-text files of
// the predefined components:  zeb-errtexts FOLDER OUT
// and shows a combined file in plain text:  zeb-errtexts --plain FILE
#include "WVS/errors/Components.h"
#include "WVS/errors/ErrTextKey.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: zeb-errtexts FOLDER OUT\n       zeb-errtexts --plain FILE\n");
    return 2;
}

// Each section "[n]" of a component's file becomes "[<id>_n]"; the key lines
// follow as they are, with CR LF. Lines before the first section are left out.
void AppendComponent(int id, const std::string& text, std::string& combined)
{
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        const size_t close = line.find(']');
        if (first != std::string::npos && line[first] == '[' && close != std::string::npos && close > first) {
            line = "[" + std::to_string(id) + "_" + line.substr(first + 1, close - first - 1) + "]";
            inSection = true;
        }
        if (inSection)
            combined += line + "\r\n";
    }
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const std::string first = argv[1];
    std::string bytes;
    if (first == "--plain") {
        if (!ReadFile(argv[2], bytes)) {
            std::fprintf(stderr, "zeb-errtexts: cannot read %s\n", argv[2]);
            return 1;
        }
        zebutil::ApplyErrTextKey(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return 0;
    }
    std::string combined;
    for (int id = 0; id < zebutil::kPredefinedComponents; ++id) {
        std::string text;
        if (ReadFile(first + "/" + zebutil::CompIDToFN(static_cast<unsigned short>(id)), text))
            AppendComponent(id, text, combined);
    }
    zebutil::ApplyErrTextKey(reinterpret_cast<uint8_t*>(combined.data()), combined.size());
    if (!WriteFile(argv[2], combined)) {
        std::fprintf(stderr, "zeb-errtexts: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
