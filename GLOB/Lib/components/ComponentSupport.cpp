#include "Lib/components/ComponentSupport.h"

#include "Lib/entry/Resources.h"
#include "PLATFORM/text/CFormat.h"
#include "VASKO32/num/CNumString.h"
#include "WVS/print/Line.h"
#include "WVS/print/LinePrinter.h"

#include <cstdarg>

namespace korqdev {
namespace {

constexpr size_t kFormatLimit = 1024;

}  // namespace

std::string NumText(double value)
{
    return CNumString(value, false);
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = plat::VFormatCLimited(kFormatLimit, format, args);
    va_end(args);
    return text;
}

std::string IndexedKey(const char* name, int i, int j)
{
    return Format("%s%d_%d", name, i, j);
}

std::string FormatRes(uint32_t id, ...)
{
    const std::string format = LoadResString(id);
    va_list args;
    va_start(args, id);
    std::string text = plat::VFormatCLimited(kFormatLimit, format.c_str(), args);
    va_end(args);
    return text;
}

void PrintLine(LinePrinter* printer, const std::string& text)
{
    if (printer)
        printer->AddLine(Line(text.c_str(), 0));
}

std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string JoinNumbers(const std::vector<int32_t>& numbers)
{
    std::string text;
    for (int32_t number : numbers) {
        if (!text.empty())
            text += ',';
        text += std::to_string(number);
    }
    return text;
}

std::string KeyReader::Text(const std::string& key, const std::string& defaultValue) const
{
    std::string value;
    IniImport(m_file.c_str(), m_section.c_str(), key.c_str(), value, defaultValue);
    return value;
}

uint16_t KeyReader::Word(const std::string& key, uint16_t defaultValue) const
{
    uint16_t value = 0;
    IniImport(m_file.c_str(), m_section.c_str(), key.c_str(), value, defaultValue);
    return value;
}

uint32_t KeyReader::DWord(const std::string& key, uint32_t defaultValue) const
{
    uint32_t value = 0;
    IniImport(m_file.c_str(), m_section.c_str(), key.c_str(), value, defaultValue);
    return value;
}

double KeyReader::Double(const std::string& key, double defaultValue) const
{
    double value = 0;
    IniImport(m_file.c_str(), m_section.c_str(), key.c_str(), value, defaultValue);
    return value;
}

void KeyReader::List(const std::string& key, int32_t* values, int32_t count) const
{
    IniImport(m_file.c_str(), m_section.c_str(), key.c_str(), values, count, 0);
}

}  // namespace korqdev
