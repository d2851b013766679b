#include "COMM/tapi/TAPILine.h"

CTAPILine::CTAPILine(DWORD line, std::unique_ptr<plat::SerialLine>&& serial)
    : m_hLine(line), m_Serial(std::move(serial))
{
}

// The settings found at open come back with the close.
CTAPILine::~CTAPILine() { m_Serial->Close(); }
