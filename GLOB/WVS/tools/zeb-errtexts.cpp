// Builds the combined, scrambled error-text file from the error-text files of
// the predefined components:  zeb-errtexts FOLDER OUT
// and shows a combined file in plain text:  zeb-errtexts --plain FILE
#include "PLATFORM/files/WholeFile.h"
#include "PLATFORM/profile/AtomicFile.h"
#include "PLATFORM/system/InfoSwitches.h"
#include "WVS/errors/Components.h"
#include "WVS/errors/ErrTextFiles.h"
#include "WVS/errors/ErrTextKey.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char kUsage[] =
    "usage: zeb-errtexts FOLDER OUT    combine the error-text files of FOLDER into OUT\n"
    "       zeb-errtexts --plain FILE  show a combined file in plain text\n"
    "       zeb-errtexts --help | --version\n";

// Exit status 2 stands for a wrong command line and comes with the usage text; Failed returns 1
// for trouble with files or folders and leaves the usage out.
int BadArgument(const std::string& argument)
{
    std::fprintf(stderr, "zeb-errtexts: bad argument \"%s\"\n%s", argument.c_str(), kUsage);
    return 2;
}

int MissingArgument()
{
    std::fprintf(stderr, "zeb-errtexts: an argument is missing\n%s", kUsage);
    return 2;
}

int Failed(const std::string& message)
{
    std::fprintf(stderr, "zeb-errtexts: %s\n", message.c_str());
    return 1;
}

// Each section "[n]" of a component's file becomes "[<id>_n]"; the key lines
// follow as they are, with CR LF. Lines before the first section are left out.
void AppendComponent(int id, const std::string& text, std::string& combined)
{
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end runs to the end of the text; start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Dropping the CR here lets files with LF and with CR LF come out alike, since the append
        // below adds CR LF itself.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        const size_t close = line.find(']');
        // The bracket must be the first non-blank character, so a key line such as "a=[x]" stays
        // as it is. With id 3, "  [12] note" has first = 2 and close = 5, and becomes "[3_12]";
        // the blanks before it and the text after it are dropped.
        if (first != std::string::npos && line[first] == '[' && close != std::string::npos && close > first) {
            line = "[" + std::to_string(id) + "_" + line.substr(first + 1, close - first - 1) + "]";
            inSection = true;
        }
        if (inSection)
            combined += line + "\r\n";
    }
}

int ShowPlain(const std::string& path)
{
    std::string bytes;
    if (const plat::FileRead read = plat::ReadWholeFile(path, bytes, zebutil::kMaxErrTextFileSize);
        read != plat::FileRead::Ok)
        return Failed("cannot read " + path + " (" + plat::FileReadText(read) + ")");
    // The call that scrambles in Combine also turns the bytes back into text here, so the key
    // routine has to remain its own inverse.
    zebutil::ApplyErrTextKey(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}

int Combine(const std::string& folder, const std::string& out)
{
    if (!std::filesystem::is_directory(folder))
        return Failed("no folder " + folder);
    std::string combined;
    int files = 0;
    for (int id = 0; id < zebutil::kPredefinedComponents; ++id) {
        const std::string path = folder + "/" + zebutil::CompIDToFN(static_cast<unsigned short>(id));
        std::string text;
        const plat::FileRead read = plat::ReadWholeFile(path, text, zebutil::kMaxErrTextFileSize);
        // A component without a file is skipped, but any other read error ends the run before OUT
        // is touched.
        if (read == plat::FileRead::Missing)
            continue;
        if (read != plat::FileRead::Ok)
            return Failed("cannot read " + path + " (" + plat::FileReadText(read) + ")");
        AppendComponent(id, text, combined);
        ++files;
    }
    // Stops here so that a wrong folder does not replace OUT with an empty file.
    if (files == 0)
        return Failed("no error-text file in " + folder);
    // The key goes over the finished text once, because ShowPlain applies it to the whole file
    // from its first byte. Scrambling the components one by one would not match that.
    zebutil::ApplyErrTextKey(reinterpret_cast<uint8_t*>(combined.data()), combined.size());
    if (!plat::ReplaceFileContents(out, combined))
        return Failed("cannot write " + out);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && plat::IsInfoSwitch(args[0])) {
        if (args.size() > 1)
            return BadArgument(args[1]);
        plat::AnswerInfoSwitch(args[0], "zeb-errtexts", kUsage);
        return 0;
    }
    if (!args.empty() && args[0] == "--plain") {
        if (args.size() < 2)
            return MissingArgument();
        return args.size() > 2 ? BadArgument(args[2]) : ShowPlain(args[1]);
    }
    // A folder whose name starts with a dash has to be given as "./-name". This also catches
    // "--plain" in second place.
    for (const std::string& arg : args)
        if (arg.rfind('-', 0) == 0)
            return BadArgument(arg);
    if (args.size() < 2)
        return MissingArgument();
    return args.size() > 2 ? BadArgument(args[2]) : Combine(args[0], args[1]);
}
