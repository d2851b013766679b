// The factories that know the concrete port and connection classes.
#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusDPV1Port.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/window/DoranConnection.h"
#include "COMM/window/KorvenRConnection.h"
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

template <class T>
std::unique_ptr<CPort> Make()
{
    return std::unique_ptr<CPort>(new (std::nothrow) T);
}

// Empty for a name of no class (also "CZAD44SERIALPORT", which this library lacks).
std::unique_ptr<CPort> MakePort(const std::string& name)
{
    if (name == "CSYSSERIALPORT")
        return Make<CSysSerialPort>();
    if (name == "CTAPIPORT")
        return Make<CTAPIPort>();
    if (name == "CTCPPORT")
        return Make<CTCPPort>();
    if (name == "CREDIRPORT")
        return Make<CRedirPort>();
    if (name == "CPROFIBUSDPPORT")
        return Make<CProfiBusDPPort>();
    if (name == "CPROFIBUSDPV1PORT")
        return Make<CProfiBusDPV1Port>();
    return nullptr;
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
    CConnection* made = nullptr;
    switch (protocolId) {
    case CDoranProtocol::kId:
    case CDoranProtocol::kOtherId:
        made = new (std::nothrow) CDoranConnection;
        break;
    case CKorvenRProtocol::kId:
        made = new (std::nothrow) CKorvenRConnection;
        break;
    default:
        made = new (std::nothrow) CConnection;  // an unknown id fails in Init
    }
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
