/*
 * Turns a port's configuration text into serial settings and runs the idle work of an open line.
 * Init reads the properties and hands them to the derived class's InitSerial, which can check them
 * with PlausibilityCheck and keep the options with StoreFlags. Text that makes no sense is turned
 * into values out of range here, so that the check refuses them later.
 */
#include "COMM/ports/SerialPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/SerialResults.h"
#include "PLATFORM/text/Ascii.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace comm;

namespace {

constexpr BYTE kKeepAliveByte = 0x16;
constexpr DWORD kMinBaud = 300;
constexpr int kInvalidLineSetting = 3;  // neither a parity nor a handshake

int ParityOf(char letter)
{
    switch (letter) {
    case 'N': return NoParity;
    case 'O': return OddParity;
    case 'E': return EvenParity;
    default: return kInvalidLineSetting;
    }
}

int HandshakeOf(const std::string& text)
{
    if (text == "NONE" || text == "NOHANDSHAKE")
        return NoHandshake;
    if (text == "HW" || text == "HWHANDSHAKE" || text == "HARDWAREHANDSHAKE")
        return HardwareHandshake;
    return kInvalidLineSetting;
}

}  // namespace

SerialWaits& comm::SerialLineWaits()
{
    static SerialWaits waits;
    return waits;
}

DWORD CSerialPort::Init(const char* config)
{
    if (config && m_Properties.IsEmpty()) {
        if (DWORD err = m_Properties.Parse(config))
            return err;
    }
    // PortID wins over Port when both are set.
    std::string device = m_Properties.Get("PortID");
    if (device.empty())
        device = m_Properties.Get("Port");
    // Missing or non-numeric text gives 0, which PlausibilityCheck refuses as below 300.
    const DWORD baud = DWORD(std::strtoul(m_Properties.Get("Baudrate").c_str(), nullptr, 10));

    std::string framing = m_Properties.Get("Framing");
    // The three added spaces guarantee that positions 0 to 2 exist even for "8"; a space is then
    // read as an invalid parity or stop bit count.
    framing = plat::AsciiUpper((framing.empty() ? std::string("81n") : framing) + "   ");
    // A digit second means data bits, stop bits, parity ("81N"); a letter
    // means data bits, parity, stop bits ("8N1").
    const int dataBits = framing[0] - '0';
    // Both "81N" and "8N1" give 8 data bits, 1 stop bit and no parity.
    const bool stopSecond = plat::IsAsciiDigit(framing[1]);
    const int stopBits = (stopSecond ? framing[1] : framing[2]) - '0';
    const int parity = ParityOf(stopSecond ? framing[2] : framing[1]);

    std::string handshake = m_Properties.Get("Handshake");
    const int hs = HandshakeOf(plat::AsciiUpper(handshake.empty() ? std::string("None") : handshake));

    const std::string type = plat::AsciiUpper(m_Properties.Get("DeviceType"));
    const bool korvenR = type == "KORVEN R";
    const bool callLine = type.rfind("TIRON 16 BIT", 0) == 0 || korvenR || type == "REDIRECTOR";

    // Call lines get the call handshake, the break on close and the break as failure; call number
    // and keep-alive go only with the one type compared exactly above.
    return InitSerial(device.c_str(), baud, ParityTp(parity), BYTE(dataBits), BYTE(stopBits), HandshakeTp(hs),
                      callLine, korvenR, false, korvenR, callLine, callLine);
}

// The settings come as plain integers so that a value outside the enums, such as
// kInvalidLineSetting (3), can be tested and refused.
DWORD CSerialPort::PlausibilityCheck(DWORD baud, int parity, int dataBits, int stopBits, int handshake)
{
    auto refuse = [](DWORD code, const char* what) {
        zebutil::LogMsgLn("CSerialPort::PlausibilityCheck - invalid %s.", what);
        return code;
    };
    if (baud < kMinBaud)
        return refuse(kSerialInvalidBaudrate, "Baudrate");
    if (parity < NoParity || parity > EvenParity)
        return refuse(kSerialInvalidParity, "Parity");
    if (dataBits != 7 && dataBits != 8)
        return refuse(kSerialInvalidDataBits, "NrOfDataBits");
    if (stopBits <= 0 || stopBits > 2)
        return refuse(kSerialInvalidStopBits, "NrOfStopBits");
    if (handshake == NoHandshake || handshake == HardwareHandshake)
        return kOk;
    if (handshake == SoftwareHandshake)
        return kUnknownProtocol;  // not supported
    return refuse(kSerialInvalidHandshake, "Handshake-Specification");
}

void CSerialPort::StoreFlags(bool callHandshake, bool callNumber, bool echoRemoval, bool keepAlive,
                             bool breakOnClose, bool breakIsFailure)
{
    DWORD flags = 0;
    if (callHandshake)
        flags |= kCallHandshake;
    if (callNumber)
        flags |= kCallNumber;
    if (keepAlive)
        flags |= kKeepAlive;
    if (breakOnClose)
        flags |= kBreakOnClose;
    if (breakIsFailure)
        flags |= kBreakIsFailure;
    // The flags are gathered first and stored in one step, so a concurrent reader never sees half
    // a set. Echo removal is a property flag instead, and is only added here, not cleared.
    m_SerialFlags = flags;
    if (echoRemoval)
        m_PropertyFlags |= kPropEchoRemoval;
}

void CSerialPort::Do_Open_IdleProcessing()
{
    DWORD code = 0;
    if ((m_SerialFlags & kBreakIsFailure) && !LineBroken(code) && BreakRcvd())
        CheckCommError();  // turns the break into the line failure
    // Asked again because the break handling above may just have broken the line, and no byte
    // should then be sent.
    if ((m_SerialFlags & kKeepAlive) && !LineBroken(code)) {
        // 0 means nothing was sent since the opening: the silence is timed from now on, and no
        // byte goes out yet.
        if (m_LastSendTick == 0) {
            m_LastSendTick = Now();
        } else if (Elapsed(m_LastSendTick) > SerialLineWaits().keepAliveMs) {
            SendByte(kKeepAliveByte);
            m_LastSendTick = Now();
        }
    }
    CPort::Do_Open_IdleProcessing();
}
