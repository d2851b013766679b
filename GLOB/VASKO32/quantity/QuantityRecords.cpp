/*
 * Keeps the built-in quantities and units as tables and converts between them and byte records.
 * QuantityRecords writes the rows with PutText and PutWord; the two parsers read the same fields
 * back through RecordReader. Writer and parser must therefore agree on field order and on the
 * width of numbers. HasBuiltInLayout uses the tables to decide which parser a given id calls for.
 */
#include "VASKO32/quantity/QuantityRecords.h"

#include "PLATFORM/text/Numbers.h"

#include <algorithm>
#include <iterator>

namespace vasko32 {
namespace {

// The order of units matters: RbQuantity takes the first as the base unit, so that row needs
// factor 1 and offset 0. A listed id also needs a unit row, because RbQuantity ends its list at
// the first unit it cannot load.
struct QuantityRow {
    uint16_t id;
    const char* longName;
    const char* shortName;
    std::vector<uint16_t> units;
};

// A base value x is shown as x * factor + offset. From 25 Celsius, the Kelvin row gives 25 * 1.0 +
// 273.15 = 298.15 and the Fahrenheit row 25 * 1.8 + 32.0 = 77.
struct UnitRow {
    uint16_t id;
    const char* longName;
    // The degree sign is the single Windows-1252 byte B0. The literals "\xB0" "C" and "\xB0" "F"
    // are split because C and F are hex digits and would otherwise be read as part of the escape.
    const char* shortName;
    // Factor and offset stay text here because the record holds them as text; ParseUnitRecord
    // turns them into numbers.
    const char* factor;
    const char* offset;
};

const QuantityRow kQuantities[] = {
    {6000, "Zeit", "t", {6110, 6111, 6112}},
    {6001, "Drehmoment", "M", {6120, 6121, 6123, 6122}},
    {6002, "Drehzahl", "n", {6130, 6131, 6132}},
    {6003, "Temperatur", "T", {6140, 6141, 6142}},
    {6004, "Druck", "p", {6150, 6151, 6152, 6153}},
    {6005, "spez. Energie", "e", {6170, 6171, 6172}},
    {6006, "Energie", "E", {6180, 6181}},
    {6007, "Volumenstrom", "V", {6160}},
    {6008, "Masse", "m", {6190, 6193, 6191, 6192}},
    {6010, "Strom", "I", {6200, 6202}},
    {6011, "Spannung", "U", {6210, 6212}},
    {6012, "Frequenz", "f", {6220}},
    {6013, "Wirkleistung", "P", {6230, 6232, 6233}},
    {6014, "Blindleistung", "Q", {6240, 6242, 6243}},
    {6015, "Scheinleistung", "S", {6250, 6252, 6253}},
    {6016, "Phasenwinkel", "PHI", {6276}},
    {6017, "Leistungsfaktor", "cos PHI", {6260}},
    {6018, "Energie P Bezug", "E P", {6280, 6281, 6282}},
    {6019, "Energie P Lieferung", "E P", {6280, 6281, 6282}},
    {6020, "Energie Q induktiv", "E Q", {6283, 6284, 6285}},
    {6021, "Energie Q kapazitiv", "E Q", {6283, 6284, 6285}},
    {6022, "Energie S", "E S", {6286, 6287, 6288}},
    {6023, "Symmetrie", "Sym", {6290}},
    {6024, "Flicker Kurzzeit", "P st", {6300}},
    {6025, "Flicker Langzeit", "P lt", {6300}},
    {6026, "Harmonische U", "HU", {6290}},
    {6027, "Harmonische I", "HI", {6200, 6202}},
    {6028, "THD", "THD", {6290}},
};

// Kelvin's offset is 273.15: zero Celsius is 273.15 K.
const UnitRow kUnits[] = {
    {6110, "Sekunden", "s", "1.0", "0.0"},
    {6111, "Minuten", "min", "0.01666666666667", "0.0"},
    {6112, "Stunden", "h", "0.0002777777777778", "0.0"},
    {6120, "NewtonMeter", "Nm", "1.0", "0.0"},
    {6121, "MilliNewtonMeter", "mNm", "1000.0", "0.0"},
    {6122, "MeterGramm", "mg", "101.937", "0.0"},
    {6123, "KiloNewtonMeter", "kNm", "0.001", "0.0"},
    {6130, "1/sec", "sec-1", "1.0", "0.0"},
    {6131, "1/min", "min-1", "60.0", "0.0"},
    {6132, "RotPerMinute", "RPM", "60.0", "0.0"},
    {6140, "Celsius", "\xB0" "C", "1.0", "0.0"},
    {6141, "Kelvin", "K", "1.0", "273.15"},
    {6142, "Fahrenheit", "\xB0" "F", "1.8", "32.0"},
    {6150, "Pascal", "Pa", "1.0", "0.0"},
    {6151, "milliBar", "mbar", "0.01", "0.0"},
    {6152, "Bar", "bar", "0.00001", "0.0"},
    {6153, "Pressure Square Inch", "PSI", "0.000145", "0.0"},
    {6160, "Prozent", "%", "1.0", "0.0"},
    {6170, "Joule/kg", "J/kg", "1.0", "0.0"},
    {6171, "Joule/g", "J/g", "0.001", "0.0"},
    {6172, "Joule/lb", "J/lb", "0.453597", "0.0"},
    {6180, "Joule", "J", "1.0", "0.0"},
    {6181, "Kilo Joule", "KJ", "0.001", "0.0"},
    {6190, "Kilogramm", "kg", "1.0", "0.0"},
    {6191, "Gramm", "g", "1000", "0.0"},
    {6192, "Milligramm", "mg", "1000000", "0.0"},
    {6193, "Pfund", "lb", "2.2046", "0.0"},
    {6200, "Ampere", "A", "1", "0.0"},
    {6201, "Milliampere", "mA", "1000", "0.0"},
    {6202, "Kiloampere", "kA", "0.001", "0.0"},
    {6203, "Megaampere", "MA", "0.000001", "0.0"},
    {6210, "Volt", "V", "1", "0.0"},
    {6211, "Millivolt", "mV", "1000", "0.0"},
    {6212, "Kilovolt", "kV", "0.001", "0.0"},
    {6213, "Megavolt", "MV", "0.000001", "0.0"},
    {6220, "Hertz", "Hz", "1", "0.0"},
    {6221, "Millihertz", "mHz", "1000", "0.0"},
    {6222, "Kilohertz", "kHz", "0.001", "0.0"},
    {6223, "Megahertz", "MHz", "0.000001", "0.0"},
    {6230, "Watt", "W", "1", "0.0"},
    {6232, "Kilowatt", "kW", "0.001", "0.0"},
    {6233, "Megawatt", "MW", "0.000001", "0.0"},
    {6240, "Var", "var", "1", "0.0"},
    {6242, "Kilovar", "kvar", "0.001", "0.0"},
    {6243, "Megavar", "Mvar", "0.000001", "0.0"},
    {6250, "Voltampere", "VA", "1", "0.0"},
    {6252, "Kilovoltampere", "kVA", "0.001", "0.0"},
    {6253, "Megavoltampere", "MVA", "0.000001", "0.0"},
    {6260, "-", "-", "1", "0.0"},
    {6276, "Grad", "\xB0", "1", "0.0"},
    {6280, "Wattstunde", "Wh", "1", "0.0"},
    {6281, "Kilowattstunde", "kWh", "0.001", "0.0"},
    {6282, "Megawattstunde", "MWh", "0.000001", "0.0"},
    {6283, "Varstunde", "varh", "1", "0.0"},
    {6284, "Kilovarstunde", "kvarh", "0.001", "0.0"},
    {6285, "Megavarstunde", "Mvarh", "0.000001", "0.0"},
    {6286, "Voltamperestunde", "VAh", "1", "0.0"},
    {6287, "Kilovoltamperestunde", "kVAh", "0.001", "0.0"},
    {6288, "Megavoltamperestunde", "MVAh", "0.000001", "0.0"},
    {6290, "Prozent", "%", "1.0", "0.0"},
    {6300, "-", "-", "1", "0.0"},
};

// The closing zero is what tells the reader where a text ends, so an empty text still takes one
// byte.
void PutText(plat::ResourceBytes& bytes, const char* text)
{
    for (; *text; ++text)
        bytes.push_back(static_cast<uint8_t>(*text));
    bytes.push_back(0);
}

// Low byte first, whatever the machine's own order: 6110 is 0x17DE and is written as DE 17.
void PutWord(plat::ResourceBytes& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Reads a record front to back, never past its end.
class RecordReader {
public:
    // Holds a reference, so the bytes must outlive the reader.
    explicit RecordReader(const plat::ResourceBytes& bytes) : m_bytes(bytes) {}

    // Without a closing zero the position does not move, and a following read starts at the same
    // place and may succeed. Callers must therefore check each result, not just the last one.
    std::optional<std::string> Text()
    {
        for (size_t end = m_at; end < m_bytes.size(); ++end) {
            if (m_bytes[end] == 0) {
                std::string text(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
                                 m_bytes.begin() + static_cast<std::ptrdiff_t>(end));
                m_at = end + 1;
                return text;
            }
        }
        return std::nullopt;
    }

    std::optional<uint16_t> Word()
    {
        if (m_bytes.size() - m_at < 2)
            return std::nullopt;
        // Undoes PutWord: DE 17 becomes 0xDE | 0x17 << 8 = 0x17DE, which is 6110.
        const auto value = static_cast<uint16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
        m_at += 2;
        return value;
    }

private:
    const plat::ResourceBytes& m_bytes;
    // Stays at or below the size of the bytes; otherwise the subtraction in Word would wrap around
    // and let it read past the end.
    size_t m_at = 0;
};

}  // namespace

// "Strom" takes 14 bytes: 6 and 2 for the names, 2 for the count, 4 for its two unit ids. Bytes
// after the last id are ignored.
std::optional<QuantityRecord> ParseQuantityRecord(const plat::ResourceBytes& bytes)
{
    RecordReader reader(bytes);
    QuantityRecord record;
    const std::optional<std::string> longName = reader.Text();
    const std::optional<std::string> shortName = reader.Text();
    const std::optional<uint16_t> count = reader.Word();
    if (!longName || !shortName || !count)
        return std::nullopt;
    record.longName = *longName;
    record.shortName = *shortName;
    // A count larger than the ids present rejects the record instead of shortening the list; a
    // count of 0 is valid and leaves the list empty.
    for (uint16_t i = 0; i < *count; ++i) {
        const std::optional<uint16_t> id = reader.Word();
        if (!id)
            return std::nullopt;
        record.unitIds.push_back(*id);
    }
    return record;
}

// Four closing zeros make the record whole; the number texts themselves are not checked here.
std::optional<UnitRecord> ParseUnitRecord(const plat::ResourceBytes& bytes)
{
    RecordReader reader(bytes);
    const std::optional<std::string> longName = reader.Text();
    const std::optional<std::string> shortName = reader.Text();
    const std::optional<std::string> factor = reader.Text();
    const std::optional<std::string> offset = reader.Text();
    if (!longName || !shortName || !factor || !offset)
        return std::nullopt;
    return UnitRecord{*longName, *shortName, plat::AtoF(factor->c_str()),
                      plat::AtoF(offset->c_str())};
}

std::map<uint32_t, plat::ResourceBytes> QuantityRecords()
{
    std::map<uint32_t, plat::ResourceBytes> records;
    for (const QuantityRow& row : kQuantities) {
        // Both tables fill one map, so an id must be unique across them: a second row with the
        // same id would be appended to the first one's bytes.
        plat::ResourceBytes& bytes = records[row.id];
        PutText(bytes, row.longName);
        PutText(bytes, row.shortName);
        PutWord(bytes, static_cast<uint16_t>(row.units.size()));
        for (uint16_t unit : row.units)
            PutWord(bytes, unit);
    }
    for (const UnitRow& row : kUnits) {
        plat::ResourceBytes& bytes = records[row.id];
        // Must stay in the order ParseUnitRecord reads.
        for (const char* text : {row.longName, row.shortName, row.factor, row.offset})
            PutText(bytes, text);
    }
    return records;
}

// The id picks the parser, not the content. The record of "Strom" under unit id 6110 fails: its
// count 02 00 passes as a third text, but the unit ids after it hold no closing zero for the
// fourth.
bool HasBuiltInLayout(uint32_t id, const plat::ResourceBytes& bytes)
{
    // Generic because the two tables have different row types.
    const auto sameId = [id](const auto& row) { return row.id == id; };
    if (std::any_of(std::begin(kQuantities), std::end(kQuantities), sameId))
        return ParseQuantityRecord(bytes).has_value();
    if (std::any_of(std::begin(kUnits), std::end(kUnits), sameId))
        return ParseUnitRecord(bytes).has_value();
    return true;
}

}  // namespace vasko32
