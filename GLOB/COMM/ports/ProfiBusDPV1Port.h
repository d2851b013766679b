#pragma once

#include "COMM/ports/Port.h"
#include "COMM/ports/ProfiBusBoardApi.h"

// A port to one Profibus slave over an acyclic DPV1 class-2 connection: a
// job's request is written to, and its reply read from, the slot (high byte)
// and index (low byte) of its port address. A board is activated once and
// shared by every DPV1 port on it.
class ZEB_EXPORT CProfiBusDPV1Port : public CPort {
public:
    static constexpr DWORD kMaxData = 240;

    CProfiBusDPV1Port() = default;
    ~CProfiBusDPV1Port() override;

    DWORD Init(const char* config) override;
    // With an access point the board is activated by its name, else by number.
    DWORD InitDPV1(const char* accessPoint, int board);
    // Opens the connection to the slave at the decimal address given.
    DWORD StartOpenJob(CommResTp& res, const char* slave) override;
    DWORD StartCloseJob(CommResTp& res) override;
    DWORD Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int slotIndex) override;
    DWORD Rcv(void* buf, DWORD max, DWORD& got, int slotIndex) override;
    int CancelIO() override { return 1; }
    DWORD Flush(bool send, bool receive, int value) override;
    DWORD MaxIdleTime() override { return 60000; }
    DWORD WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady) override;

    // Resets every activated board and unloads the class-2 library.
    static void ReleaseAPI();
    // Loads lib<name>.so in place of libDPC2Lib.so from the next load on (tests).
    static void UseBoardLibrary(const char* name);

protected:
    static DWORD LoadDPC2DLL();
    static DWORD PBBoardAddPort(int board, const char* accessPoint, DWORD& handle);
    static void PBBoardReleasePort(DWORD handle);
    // The tick count of the board's activation; 0 when it is not activated.
    static DWORD TActivated(DWORD handle);
    // The ports counted on the board.
    static int PBBoardPorts(DWORD handle);

    // The code of an error description; marks the line broken for the codes
    // of a lost connection.
    DWORD DPC2EC(const dpc2_error& error);
    DWORD Do_Abort();

    void Do_Opening() override {}  // the open completes in StartOpenJob
    void Do_WaitingForCall() override {}
    void Do_Closing() override;

    DWORD m_BoardHandle = 0;
    DWORD m_ConnRef = 0;  // 0: no connection
};
