// The factories that know the concrete port and connection classes.
#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "WVS/regexp/RegExp.h"

#include <cctype>
#include <memory>
#include <new>
#include <string>

using namespace comm;

namespace {

// "tcp" -> "CTCPPORT", "SysSerial" -> "CSYSSERIALPORT".
std::string FullClassName(const char* name, const char* config)
{
    std::string s = name;
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!s.empty() && s.front() != 'C')
        s.insert(0, "C");
    if (s.size() < 4 || s.compare(s.size() - 4, 4, "PORT") != 0)
        s += "PORT";
    if (s == "CSERIALPORT") {
        CRegExp zad44(".*PortID[ \t]*=[ \t]*Zad44.*");
        s = config && zad44.Match(config) ? "CZAD44SERIALPORT" : "CSYSSERIALPORT";
    }
    return s;
}

std::unique_ptr<CPort> MakePort(const std::string& name)
{
    if (name == "CSYSSERIALPORT")
        return std::unique_ptr<CPort>(new (std::nothrow) CSysSerialPort);
    if (name == "CTCPPORT")
        return std::unique_ptr<CPort>(new (std::nothrow) CTCPPort);
    if (name == "CREDIRPORT")
        return std::unique_ptr<CPort>(new (std::nothrow) CRedirPort);
    return nullptr;  // the modem and Profibus ports are not built yet
}

// Protocol ids whose connection classes are not built yet.
bool ConnectionClassMissing(int protocolId)
{
    return protocolId == 0 || protocolId == 1 || protocolId == 64;
}

constexpr int kNoConnectionId = 8;

}  // namespace

DWORD CPort::CreateAndInitPort(const char* className, const char* config, CPort*& port)
{
    port = nullptr;
    if (!className)
        return kInvalidArgument;
    std::unique_ptr<CPort> made = MakePort(FullClassName(className, config));
    if (!made)
        return kUnknownPortClass;
    if (DWORD err = made->Init(config))
        return err;
    port = made.release();
    return kOk;
}

DWORD CPort::CreateConn(int protocolId, int deviceAddress, int flushValue, CConnection*& conn)
{
    conn = nullptr;
    if (protocolId == kNoConnectionId)
        return kConnectionNotCreated;
    if (ConnectionClassMissing(protocolId))
        return kUnknownProtocol;
    CConnection* made = new (std::nothrow) CConnection;
    if (!made)
        return kOutOfMemory;
    if (DWORD err = made->Init(this, DWORD(protocolId), deviceAddress, flushValue)) {
        made->Destroy();
        return err;
    }
    AddConn(made);
    conn = made;
    return kOk;
}

DWORD CPort::CreateRedirConn(CRedirConnection*& conn, short shareId, WORD shareKey, int portAddress)
{
    conn = nullptr;
    CRedirConnection* made = new (std::nothrow) CRedirConnection;
    if (!made)
        return kOutOfMemory;
    if (DWORD err = made->InitRedir(this, shareId, shareKey, portAddress)) {
        made->Destroy();
        return err;
    }
    AddConn(made);
    conn = made;
    return kOk;
}
