#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/tapi/ModemReplies.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/serial/SerialLine.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "PLATFORM/sync/Event.h"

#include <chrono>
#include <memory>
#include <string>

enum TAPILineStateTp : int {
    TLS_Idle = 0,
    TLS_Connected = 1,
    TLS_WaitingForCall = 2,
    TLS_Opening = 3,
    TLS_Closing = 4,
};

// One open line: the modem's tty and where the conversation with the modem
// stands. Shared by the manager and the modem port that uses it, so that a
// record the manager removes is never freed under the port.
class ZEB_EXPORT CTAPILine {
public:
    // Where the conversation with the modem stands (the event thread's part).
    enum class Step {
        Init,         // the init string is out, OK expected
        Dial,         // dialled or answered, the call's result expected
        Wait,         // waiting for RING
        Online,       // connected: the port reads the line
        DtrDown,      // hanging up: DTR is held low
        Attention,    // "AT" is out, OK expected
        GuardBefore,  // silence before "+++"
        GuardAfter,   // silence after "+++"
        HangUp,       // "ATH" is out, OK expected
        Done,
    };

    // Takes serial only once the record is made: a failed record leaves it
    // with the caller.
    CTAPILine(DWORD line, std::unique_ptr<plat::SerialLine>&& serial);
    ~CTAPILine();
    CTAPILine(const CTAPILine&) = delete;
    CTAPILine& operator=(const CTAPILine&) = delete;

    // Keeps an error that is already there.
    void SetError(DWORD error)
    {
        if (m_Error == 0)
            m_Error = error;
    }
    DWORD StepElapsedMs() const;

    CEvent m_Event{false, false};
    CCriticalSection m_CS;
    const DWORD m_hLine;
    int m_DataHandle = -1;  // the tty while connected
    DWORD m_Error = 0;
    TAPILineStateTp m_State = TLS_Idle;

    // Record lock.
    std::unique_ptr<plat::SerialLine> m_Serial;
    plat::ParmrkDecoder m_Decoder;
    comm::ModemLineReader m_Reader;
    Step m_Step = Step::Done;
    // Real time: a modem answers in its own time, whatever a test does to
    // the library's clock.
    std::chrono::steady_clock::time_point m_StepStart{};
    DWORD m_StepMs = INFINITE;
    std::string m_DialCommand;  // empty when waiting for a call
    bool m_HungUp = false;      // the tty failed: nothing more can be said to the modem
};
