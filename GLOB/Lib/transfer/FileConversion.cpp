/*
 * Filters a file's bytes and works out the block size by which KorvenFile::Segment cuts the
 * result.
 */
#include "Lib/transfer/FileConversion.h"

namespace korqdev {

std::string ConvertFirmware(const std::string& bytes)
{
    std::string data;
    for (char c : bytes)
        if (c != 0x02 && c != 0x03 && c != '\r' && c != '\n' && c != ' ')
            data += c;
    return data;
}

std::string ConvertParameterText(const std::string& bytes)
{
    std::string data;
    bool inComment = false;
    for (char c : bytes) {
        if (c == '\t' || c == ' ' || c == '\n')
            continue;
        // The semicolon goes too: "a ;b" and a CR leave "a" and the CR.
        if (c == ';')
            inComment = true;
        else if (c == '\r')
            inComment = false;  // the CR still ends the line
        if (!inComment)
            data += c;
    }
    const size_t first = data.find_first_not_of('\r');
    return first == std::string::npos ? std::string() : data.substr(first);
}

uint32_t BlockDataSize(uint32_t blockSize)
{
    // 255 leaves 225, made even as 224; 1024 leaves 994.
    const uint32_t size = blockSize - 30;
    return size % 2 ? size - 1 : size;
}

}  // namespace korqdev
