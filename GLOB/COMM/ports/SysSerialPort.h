#pragma once

#include "COMM/ports/SerialPort.h"
#include "COMM/ports/SerialPortMap.h"
#include "PLATFORM/serial/SerialLine.h"

#include <memory>
#include <string>
#include <vector>

// A serial port on a system serial line (termios), through the SerialLine
// seam. Received bytes are taken in while the port thread waits, so breaks
// and line errors are seen even while no job reads.
class ZEB_EXPORT CSysSerialPort : public CSerialPort {
public:
    CSysSerialPort();
    explicit CSysSerialPort(std::unique_ptr<plat::SerialLine> line);
    ~CSysSerialPort() override;

    DWORD Init(const char* config) override { return CSerialPort::Init(config); }
    DWORD InitSerial(const char* device, DWORD baud, ParityTp parity, BYTE dataBits, BYTE stopBits, HandshakeTp hs,
                     bool callHandshake, bool callNumber, bool echoRemoval, bool keepAlive, bool breakOnClose,
                     bool breakIsFailure) override;
    DWORD InitSerial(const char* device, const plat::SerialParams& dcb, bool callHandshake, bool callNumber,
                     bool echoRemoval, bool keepAlive, bool breakOnClose, bool breakIsFailure);

    DWORD StartOpenJob(CommResTp& res, const char* cfg) override;
    DWORD StartCloseJob(CommResTp& res) override;
    DWORD Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int value) override;
    DWORD Rcv(void* buf, DWORD max, DWORD& got, int value) override;
    void SetCharForRcvdEvent(int ch) override;
    int CancelIO() override;
    DWORD Flush(bool send, bool receive, int value) override;
    int ConvertToHndl() override;
    // The kernel keeps the buffers.
    void SetBufferSizes(int send, int receive) override {}
    DWORD WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady) override;

    DWORD SendBreak() override;
    bool BreakRcvd() override;
    void TriggerOnAnyChar() override;
    DWORD CheckCommError() override;
    DWORD SendByte(BYTE b) override;

    DWORD OpenOSHandle();
    void CloseOSHandle();

    static constexpr const char* kSerialPortsKey = comm::kSerialPortsKey;

    // "COMn" is the device comm::ComDevice gives; any other name is used as
    // written.
    static std::string SystemDeviceName(const std::string& configured);
    const std::string& DeviceName() const { return m_DeviceName; }
    const plat::SerialParams& Settings() const { return m_Dcb; }

protected:
    void Do_Opening() override;
    void Do_WaitingForCall() override;
    void Do_Closing() override;
    void WriteFailed(int err) override;
    void LineHungUp(short conditions) override;
    void CloseLine() override { CloseOSHandle(); }

private:
    // Takes in what the line holds: data to the receive buffer, marks to the
    // error word.
    void PullInput();
    void DropInput();

    std::unique_ptr<plat::SerialLine> m_Line;
    std::string m_DeviceName;
    plat::SerialParams m_Dcb;
    plat::ParmrkDecoder m_Decoder;
    std::vector<BYTE> m_RxBuffer;  // port lock
    DWORD m_CommErrors = 0;        // collected since the last CheckCommError
    DWORD m_LastCommErrors = 0;    // what the last CheckCommError found
    uint32_t m_OverrunsSeen = 0;
    bool m_BreakEvent = false;
    bool m_NewData = false;
    bool m_WasOpen = false;
};
