#pragma once

#include "COMM/ports/Port.h"
#include "COMM/seams/PortFeatures.h"
#include "COMM/tapi/TAPIApp.h"
#include "PLATFORM/serial/SerialLine.h"

#include <memory>
#include <string>
#include <vector>

// A port over a modem line: its open job dials a number, or waits for a call
// on the modem named by "Linename"; the connected call then carries jobs as a
// serial line does, and the close job hangs up. The modem work is done by the
// process's modem manager m_TAPIApp.
class ZEB_EXPORT CTAPIPort : public CPort, public CIsdnLineQuery {
public:
    CTAPIPort();
    ~CTAPIPort() override;

    DWORD Init(const char* config) override;
    DWORD StartOpenJob(CommResTp& res, const char* number) override;
    DWORD StartCloseJob(CommResTp& res) override;
    DWORD Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int value) override;
    DWORD Rcv(void* buf, DWORD max, DWORD& got, int value) override;
    int CancelIO() override;
    DWORD Flush(bool send, bool receive, int value) override;
    DWORD MaxIdleTime() override { return 1000; }
    int ConvertToHndl() override;
    // The kernel keeps the buffers.
    void SetBufferSizes(int send, int receive) override {}
    // Any received byte means data.
    DWORD WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady) override;
    DWORD WriteBytesBlocking(const void* data, DWORD len, DWORD ms);

    static void ReleaseAPI();
    static DWORD InitTAPIApp();
    static DWORD GetNrOfDevs();
    static DWORD GetDeviceName(DWORD device, std::string& name);
    static DWORD ConfigDialog(DWORD device, void* owner);
    // The first modem of that name (exact case); none: 0xC0004.
    static DWORD ConfigDialog(const std::string& name, void* owner);
    static DWORD ConfigProvider(void* owner);

    DWORD InitTAPI(const char* lineName);
    // The number dialled while the port is open, else empty.
    std::string GetPhoneNr();
    bool ConnectedToISDN() override;

    static CTAPIApp m_TAPIApp;

protected:
    void Do_Opening() override { OpenPhaseStep(PortOpening); }
    void Do_WaitingForCall() override { OpenPhaseStep(PortWaitingForCall); }
    void Do_Closing() override;
    void Do_DestroyPort() override;
    void LineHungUp(short conditions) override;
    void WriteFailed(int err) override;

    DWORD Do_OpenLastActions();
    // Gives the tty back and closes the line: state becomes 1, or 5 while the
    // modem hangs up.
    DWORD ActionsForCloseLine(DWORD& line, PortState& state, bool drop);
    void RestoreOriginalSettings();

private:
    void OpenPhaseStep(PortState phase);
    // A close ended or began: the job ends once the port is closed.
    void FinishOrAwaitClose(PortState state, DWORD result);
    std::shared_ptr<CTAPILine> Line();
    void PullInput();
    // The call is gone: the line's error is set and jobs end as on a broken line.
    void CarrierLost(bool ttyFailed);

    std::string m_PhoneNr;
    DWORD m_hLine = 0;
    int m_DataHandle = -1;
    DWORD m_DeviceIndex = 0;
    std::shared_ptr<CTAPILine> m_pLine;  // port lock
    DWORD m_OpenError = 0;
    bool m_CloseRequested = false;       // a close job waits for state 5 on the port thread
    bool m_ClosingOpenJob = false;       // state 5 ends an open job (with m_OpenError)
    bool m_WaitReported = false;         // the job said "waiting for a call": its modem can answer
    plat::ParmrkDecoder m_Decoder;
    std::vector<BYTE> m_RxBuffer;        // port lock
    bool m_NewData = false;
};
