#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

namespace comm {

// What a modem's result line says.
enum class ModemReply {
    Other,       // anything else: an echo, a message of the modem, noise
    Ok,
    Connect,     // with or without a rate
    Ring,
    NoCarrier,
    Error,
    NoDialtone,
    Busy,
    NoAnswer,
};

// Collects a modem's result lines from received bytes: a line ends at LF
// (results end with CR LF; CRs are dropped, so an echoed command joins the
// line after it and reads as noise), empty lines are skipped, and a line
// longer than any result is dropped up to its end.
class ZEB_EXPORT ModemLineReader {
public:
    static constexpr size_t kMaxLine = 80;

    // Takes one byte; true with line set when it completed a line.
    bool Take(uint8_t byte, std::string& line);
    void Reset();

private:
    std::string m_line;
    bool m_overlong = false;
};

// The reply a line stands for; an echoed command line ("AT...") is Other.
ZEB_EXPORT ModemReply ClassifyModemLine(const std::string& line);

}  // namespace comm
