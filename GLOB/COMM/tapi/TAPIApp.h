#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/tapi/ModemList.h"
#include "COMM/tapi/TAPILine.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/serial/SerialLine.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "PLATFORM/sync/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The modem manager of the process: the list of modems from the key store,
// the open lines, and one event thread that talks to the modems of lines
// being opened, waiting for a call or hung up. A connected line's tty belongs
// to its port; the thread does not read it.
class ZEB_EXPORT CTAPIApp {
public:
    using TAPIDeviceInfoTp = comm::ModemEntry;
    using LineFactory = std::function<std::unique_ptr<plat::SerialLine>()>;

    CTAPIApp();
    ~CTAPIApp();
    CTAPIApp(const CTAPIApp&) = delete;
    CTAPIApp& operator=(const CTAPIApp&) = delete;

    // Starts on first use: reads the modem list and starts the event thread.
    // Every call returns the result of that start.
    DWORD InitApp();
    void StopEventThread();
    // Lines are opened through this factory (default: the system's serial lines).
    void SetLineFactory(LineFactory factory);

    DWORD GetNrOfDevs();
    DWORD GetDeviceName(DWORD device, std::string& name);
    bool FindDevice(DWORD& device, const char* name);
    // The modem's ISDN value, else whether its name holds "ISDN" in any case.
    bool ConnectedToISDN(DWORD device);
    DWORD ConfigDialog(DWORD device, void* owner);
    DWORD ConfigProvider(void* owner);

    // Opens the modem's line and dials number, or, without one, waits for a call.
    DWORD MakeCall(DWORD& line, DWORD device, const char* number);
    // With drop the modem hangs up first (state TLS_Closing until it has).
    DWORD CloseLine(DWORD& line, TAPILineStateTp& state, bool drop);
    DWORD ReleaseLine(DWORD& line);
    DWORD GetLine(DWORD line, std::shared_ptr<CTAPILine>& record);
    DWORD GetFileHandle(DWORD line, int& handle);
    DWORD GetLineState(DWORD line, TAPILineStateTp& state, DWORD& error);
    // The port found the connected line broken.
    void SetLineError(DWORD line, DWORD error, bool ttyFailed);

    static DWORD TAPIEC(DWORD lineErr);
    static DWORD DisconnectEC(DWORD mode);

private:
    // By value: the caller's pointer may be the map's own entry.
    DWORD RemoveLine(std::shared_ptr<CTAPILine> record);
    void TAPIEvents();
    void AnalyseTAPIEvent();
    void HungUp(const std::shared_ptr<CTAPILine>& record, int fd);
    void TtyFailed(CTAPILine& record);
    // One line's conversation, under both locks.
    void Pump(CTAPILine& record);
    void Reply(CTAPILine& record, comm::ModemReply reply);
    void StepTimedOut(CTAPILine& record);
    void GoTo(CTAPILine& record, CTAPILine::Step step, DWORD ms);
    bool Say(CTAPILine& record, const std::string& text);
    void SayWhileHangingUp(CTAPILine& record, const std::string& text, CTAPILine::Step next, DWORD ms);
    void EndConversation(CTAPILine& record, DWORD error);
    void Wake();

    CCriticalSection m_CS;  // application lock
    std::vector<TAPIDeviceInfoTp> m_Devices;
    std::thread m_EventThread;
    std::unique_ptr<CEvent> m_StopEvent;
    std::unique_ptr<CEvent> m_WakeEvent;  // the set of lines to watch changed
    CEvent m_ThreadEnded{false, true};
    DWORD m_StartResult = 0;
    bool m_Started = false;
    std::map<DWORD, std::shared_ptr<CTAPILine>> m_Lines;
    DWORD m_NextLine = 0;
    LineFactory m_LineFactory;
};
