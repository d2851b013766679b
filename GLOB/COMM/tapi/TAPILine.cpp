#include "COMM/tapi/TAPILine.h"

#include <algorithm>

CTAPILine::CTAPILine(DWORD line, std::unique_ptr<plat::SerialLine>&& serial)
    : m_hLine(line), m_Serial(std::move(serial))
{
}

// The settings found at open come back with the close.
CTAPILine::~CTAPILine() { m_Serial->Close(); }

DWORD CTAPILine::StepElapsedMs() const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_StepStart);
    return DWORD(std::min<long long>(ms.count(), 0xFFFFFFFE));
}
