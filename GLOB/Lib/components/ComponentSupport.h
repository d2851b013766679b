#pragma once

#include "Lib/components/ValueRange.h"
#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgComp.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/ini/TypedIni.h"

#include <cstdint>
#include <string>
#include <vector>

class LinePrinter;

// What every configuration component of the recorder does alike.
namespace korqdev {

// The component's current storage; the data manager is made on first use.
template <typename Storage>
Storage& StorageOf(VkCfgComp& component)
{
    if (!component.GetCfgData())
        component.Initialize();
    return *static_cast<Storage*>(component.GetCfgData()->GetStorage());
}

// Number text of a double as the device and the print-out want it ("0.25").
ZEB_EXPORT std::string NumText(double value);

// printf in the C locale, for the format strings of the string table.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "<name><i>_<j>", the keys of indexed thresholds.
std::string IndexedKey(const char* name, int i, int j);

// The string of the id with the values filled in.
std::string FormatRes(uint32_t id, ...);

// Appends one plain line.
void PrintLine(LinePrinter* printer, const std::string& text);

// Splits at commas: the text before each comma, then the rest; text without a
// comma is the last piece (so "" gives one empty piece).
std::vector<std::string> SplitAtCommas(const std::string& text);

// The positive numbers joined by "," ("3,5,7").
std::string JoinNumbers(const std::vector<int32_t>& numbers);

// Writes keys of one section in order and stops at the first that fails.
class KeyWriter {
public:
    KeyWriter(const std::string& file, const std::string& section)
        : m_file(file), m_section(section)
    {
    }

    template <typename T>
    KeyWriter& Put(const std::string& key, T value)
    {
        if (m_ok)
            m_ok = IniExport(m_file.c_str(), m_section.c_str(), key.c_str(), value) != 0;
        return *this;
    }
    KeyWriter& PutList(const std::string& key, const int32_t* values, int32_t count)
    {
        if (m_ok)
            m_ok = IniExport(m_file.c_str(), m_section.c_str(), key.c_str(), values, count) != 0;
        return *this;
    }
    bool Ok() const { return m_ok; }

private:
    std::string m_file;
    std::string m_section;
    bool m_ok = true;
};

// Reads keys of one section with their defaults. A number is taken only
// when it lies in the range of its setting; a missing or empty one, and one
// outside (logged), gives the default.
class KeyReader {
public:
    KeyReader(const std::string& file, const std::string& section)
        : m_file(file), m_section(section)
    {
    }

    std::string Text(const std::string& key, const std::string& defaultValue = {}) const;
    uint16_t Word(const std::string& key, uint16_t defaultValue, ValueRange range) const;
    uint32_t DWord(const std::string& key, uint32_t defaultValue, ValueRange range) const;
    double Double(const std::string& key, double defaultValue, ValueRange range) const;
    // The numbers between commas (empty pieces skipped); entries past them,
    // and those outside the range, are 0.
    void List(const std::string& key, int32_t* values, int32_t count, ValueRange range) const;

private:
    std::string m_file;
    std::string m_section;
};

}  // namespace korqdev
