/*
 * Serves a device's parameter texts and keeps those handed back: one helper swaps a new file in
 * under the given path, the other reads the file whole, and both log the path first and return 0
 * for success, 1 for failure.
 */
#include "FakeDevice.h"

#include "PLATFORM/files/File.h"
#include "PLATFORM/files/WholeFile.h"

#include <filesystem>
#include <fstream>

namespace devtest {

uint32_t FakeDevice::Replace(CFile& file, const std::string& text)
{
    const std::string path = file.GetFilePath();
    filesSeen.push_back(path);
    const std::string fresh = path + ".new";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // rename.
    std::ofstream(fresh, std::ios::binary) << text;
    std::error_code error;
    std::filesystem::rename(fresh, path, error);
    return error ? 1 : 0;
}

uint32_t FakeDevice::Record(CFile& file, std::vector<std::string>& texts)
{
    const std::string path = file.GetFilePath();
    filesSeen.push_back(path);
    std::string text;
    if (plat::ReadWholeFile(path, text) != plat::FileRead::Ok)
        return 1;
    texts.push_back(text);
    return 0;
}

}  // namespace devtest
