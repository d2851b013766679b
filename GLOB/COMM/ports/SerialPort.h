#pragma once

#include "COMM/ports/Port.h"
#include "COMM/seams/PortFeatures.h"

#include <atomic>

enum ParityTp { NoParity = 0, OddParity = 1, EvenParity = 2 };
enum HandshakeTp { NoHandshake = 0, SoftwareHandshake = 1, HardwareHandshake = 2 };

namespace comm {

// The long waits of the serial call handshake and keep-alive; tests lower them.
struct SerialWaits {
    std::atomic<DWORD> keepAliveMs{60000};   // keep-alive byte after this long without sending
    std::atomic<DWORD> callAnswerMs{10000};  // the device must answer a call within this
};

ZEB_EXPORT SerialWaits& SerialLineWaits();

}  // namespace comm

// A serial port: reads the serial settings from the configuration and
// declares what a serial line offers beyond a port.
class ZEB_EXPORT CSerialPort : public CPort, public CAnyCharTrigger {
public:
    // Serial flags.
    static constexpr DWORD kCallHandshake = 0x1;   // calls by break; waits for a break
    static constexpr DWORD kBreakOnClose = 0x2;
    static constexpr DWORD kBreakIsFailure = 0x4;  // a break on an open line breaks it
    static constexpr DWORD kCallNumber = 0x8;      // the call carries a number
    static constexpr DWORD kKeepAlive = 0x10;      // a byte 0x16 after a long silence

    DWORD Init(const char* config) override;
    DWORD MaxIdleTime() override { return 100; }

    virtual DWORD InitSerial(const char* device, DWORD baud, ParityTp parity, BYTE dataBits, BYTE stopBits,
                             HandshakeTp hs, bool callHandshake, bool callNumber, bool echoRemoval,
                             bool keepAlive, bool breakOnClose, bool breakIsFailure) = 0;
    virtual DWORD SendBreak() = 0;
    virtual bool BreakRcvd() = 0;
    void TriggerOnAnyChar() override { m_TriggerOnAnyChar = true; }
    virtual DWORD CheckCommError() = 0;
    // Blocking write of one byte, at most 1000 ms.
    virtual DWORD SendByte(BYTE b) = 0;

    void Destroy() { CPort::Destroy(); }
    static DWORD PlausibilityCheck(DWORD baud, int parity, int dataBits, int stopBits, int handshake);
    void StoreFlags(bool callHandshake, bool callNumber, bool echoRemoval, bool keepAlive, bool breakOnClose,
                    bool breakIsFailure);
    DWORD SerialFlags() const { return m_SerialFlags; }

protected:
    CSerialPort() = default;

    // Called with the port lock held.
    void Do_Open_IdleProcessing() override;

    std::atomic<DWORD> m_SerialFlags{0};
    DWORD m_LastSendTick = 0;  // 0: none
    std::atomic<bool> m_TriggerOnAnyChar{false};
};
