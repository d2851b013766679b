/*
 * Reduces two kinds of device report to one measuring state: a status text is looked up once at
 * construction, a Profibus head is kept and decoded on each query.
 */
#include "Lib/status/KorQStatus.h"

#include "Lib/status/StatusText.h"

#include <cstring>

using namespace korqdev;

namespace {

MeasStateTp MeasStateOf(const std::string& value)
{
    if (value == "Running")
        return msRunning;
    if (value == "Stopped")
        return msStopped;
    if (value == "NotStarted")
        return msNotStarted;
    if (value == "Waiting")
        return msWaiting;
    return msUnknown;
}

}  // namespace

KorQStatusSerial::KorQStatusSerial(CFile& text)
    : m_MeasState(MeasStateOf(StatusText(text).Find("MeasState").value_or("NULL")))
{
}

KorQStatusPB::KorQStatusPB(const uint8_t* head)
{
    if (head)
        std::memcpy(m_Head, head, kHeadSize);
}

MeasStateTp KorQStatusPB::GetMeasState()
{
    // Together the two bits give four states: 0x0C runs, 0x04 waits, 0x08 is stopped. A null head
    // stays zeroed, so it reads as not started.
    const bool started = m_Head[0] & 0x04, recording = m_Head[0] & 0x08;
    if (started)
        return recording ? msRunning : msWaiting;
    return recording ? msStopped : msNotStarted;
}
