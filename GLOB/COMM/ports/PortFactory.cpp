// The factories that know the concrete port and connection classes.
#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusDPV1Port.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/ports/TcpResults.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/window/DoranConnection.h"
#include "COMM/window/KorvenRConnection.h"
#include "WVS/log/Log.h"
#include "WVS/regexp/RegExp.h"
#include "WVS/regexp/RegExpLog.h"

#include <cctype>
#include <memory>
#include <new>
#include <string>
#include <system_error>

using namespace comm;

namespace {

// "tcp" -> "CTCPPORT", "SysSerial" -> "CSYSSERIALPORT".
std::string FullClassName(const char* name, const char* config)
{
    std::string s = name;
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // A leading C counts as the class prefix, so "credirport" only changes case. An empty name
    // ends up as "PORT", which matches no class.
    if (!s.empty() && s.front() != 'C')
        s.insert(0, "C");
    // The size is tested first because size() - 4 would wrap around for a shorter string.
    if (s.size() < 4 || s.compare(s.size() - 4, 4, "PORT") != 0)
        s += "PORT";
    // A plain "serial" arrives here as CSERIALPORT and the configuration decides: "PortID = Zad44"
    // gives CZAD44SERIALPORT, another text or none gives CSYSSERIALPORT.
    if (s == "CSERIALPORT") {
        CRegExp zad44(".*PortID[ \t]*=[ \t]*Zad44.*");
        const bool zad44Config = config && zad44.Match(config);
        if (config && !zad44Config)
            LogMatchError(zad44, "FullClassName");
        s = zad44Config ? "CZAD44SERIALPORT" : "CSYSSERIALPORT";
    }
    return s;
}

template <class T>
std::unique_ptr<CPort> Make()
{
    // A failed allocation of the object gives null, but its constructor can still throw, so
    // callers wrap this in WithoutThrow.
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

// For this protocol id CreateConn creates nothing and returns kConnectionNotCreated.
constexpr int kNoConnectionId = 8;

// Ports and connections are made of events, sockets and threads: a process
// out of descriptors or memory gets a result code, not an exception.
template <class Make>
DWORD WithoutThrow(const char* where, Make make)
{
    // Only these two exception types become result codes; others pass through to the caller.
    try {
        return make();
    } catch (const std::system_error& e) {
        zebutil::LogMsgLn("%s - %s", where, e.what());
        return kNoBufferSpace;
    } catch (const std::bad_alloc&) {
        zebutil::LogMsgLn("%s - out of memory", where);
        return kOutOfMemory;
    }
}

}  // namespace

DWORD CPort::CreateAndInitPort(const char* className, const char* config, CPort*& port)
{
    port = nullptr;
    if (!className)
        return kInvalidArgument;
    // Declared outside the lambda so that it owns the port on each path: when Init fails or
    // throws, the return deletes it and the caller's pointer stays null.
    std::unique_ptr<CPort> made;
    const DWORD result = WithoutThrow("CPort::CreateAndInitPort", [&] {
        made = MakePort(FullClassName(className, config));
        return !made ? kUnknownPortClass : made->Init(config);
    });
    if (result != kOk)
        return result;
    // Ownership passes to the caller only after a successful Init.
    port = made.release();
    return kOk;
}

DWORD CPort::CreateConn(int protocolId, int deviceAddress, int flushValue, CConnection*& conn)
{
    conn = nullptr;
    if (protocolId == kNoConnectionId)
        return kConnectionNotCreated;
    CConnection* made = nullptr;
    const DWORD result = WithoutThrow("CPort::CreateConn", [&] {
        // Two ids share the Doran class, so Init is given the id as well and not just the class
        // choice.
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
        return !made ? kOutOfMemory : made->Init(this, DWORD(protocolId), deviceAddress, flushValue);
    });
    if (result != kOk) {
        // Since made lives outside the lambda, it is also set when Init threw after the
        // allocation. It is null when the allocation or the constructor failed, and then there is
        // nothing to destroy.
        if (made)
            made->Destroy();
        return result;
    }
    // Added only once Init succeeded, so no half-built connection enters the list from here. From
    // now on the port owns it, and the pointer handed out is for use only.
    AddConn(made);
    conn = made;
    return kOk;
}

DWORD CPort::CreateRedirConn(CRedirConnection*& conn, short shareId, WORD shareKey, int portAddress)
{
    conn = nullptr;
    CRedirConnection* made = nullptr;
    const DWORD result = WithoutThrow("CPort::CreateRedirConn", [&] {
        made = new (std::nothrow) CRedirConnection;
        // InitRedir takes the place of Init here; the failure handling is that of CreateConn, with
        // Destroy ending a connection that could not be set up.
        return !made ? kOutOfMemory : made->InitRedir(this, shareId, shareKey, portAddress);
    });
    if (result != kOk) {
        if (made)
            made->Destroy();
        return result;
    }
    // As in CreateConn, the port's destructor ends this connection if nobody did so before.
    AddConn(made);
    conn = made;
    return kOk;
}
