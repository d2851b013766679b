#pragma once

#include <map>
#include <optional>
#include <string>

class CFile;

// The device status text ([DeviceStatus]), read through the INI reader from a
// temporary file that goes again at once.
namespace korqdev {

inline constexpr const char* kStatusSection = "DeviceStatus";
inline constexpr const char* kStatusKeys[] = {"MeasRecordingType", "MeasState",       "Buffer",
                                              "OldestMeasValue",   "NewestMeasValue", "NrOfPossibleEntries",
                                              "NrOfUsedEntries",   "MeasCapacity"};

class StatusText {
public:
    // The file's bytes from its start; an unreadable file reads as empty.
    explicit StatusText(CFile& text);
    explicit StatusText(const std::string& text);

    // Null when the key is missing.
    std::optional<std::string> Find(const std::string& key) const;
    static std::string ReadAll(CFile& file);

private:
    std::map<std::string, std::optional<std::string>> m_Values;
};

}  // namespace korqdev
