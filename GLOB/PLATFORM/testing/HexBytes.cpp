/*
 * Converts between raw bytes and readable hex text for test data.
 */
#include "PLATFORM/testing/HexBytes.h"

#include <cstdio>
#include <sstream>

namespace plat::testing {

std::string Hex(const std::string& text)
{
    std::string bytes;
    std::istringstream in(text);
    std::string pair;
    // Each blank-separated token makes one byte, so "0490" gives only 0x90; a token that is not
    // hex makes stoi throw.
    while (in >> pair)
        bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
    return bytes;
}

std::string ToHex(const std::string& bytes)
{
    std::string text;
    char cell[4];
    for (const char b : bytes) {
        // Without the cast a negative char would print as FFFFFF90 instead of 90.
        std::snprintf(cell, sizeof cell, "%02X ", static_cast<unsigned char>(b));
        text += cell;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

std::string ByteString(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

}  // namespace plat::testing
