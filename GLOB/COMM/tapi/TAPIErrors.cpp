// The maps from line errors and disconnect modes to result codes.
#include "COMM/tapi/TAPIApp.h"
#include "COMM/tapi/TAPIResults.h"
#include "WVS/log/Log.h"

using namespace comm;

// Matches the exact value, so a code without a case of its own, such as LINEERR_OPERATIONUNAVAIL
// or 0, ends as kTapiUnknownError. No input yields 0, so call it only once a line call has failed.
DWORD CTAPIApp::TAPIEC(DWORD lineErr)
{
    // The cast to int32_t keeps the sign where long has 64 bits: 0x80000048 is logged as
    // -2147483576, not 2147483720.
    zebutil::LogMsgLn(1, "LINEERR aufgetreten %li", long(int32_t(lineErr)));
    switch (lineErr) {
    case LINEERR_BADDEVICEID: return 0xC006C;
    case LINEERR_CALLUNAVAIL: return 0xC0073;
    case LINEERR_INCOMPATIBLEAPIVERSION: return 0xC006E;
    case LINEERR_INIFILECORRUPT: return 0xC0066;
    case LINEERR_INVALAPPNAME: return 0xC006A;
    case LINEERR_INVALCALLHANDLE: return 0xC0072;
    case LINEERR_INVALLINEHANDLE: return kTapiInvalLineHandle;
    case LINEERR_INVALPARAM: return 0xC0069;
    case LINEERR_NODEVICE: return kTapiNoDevice;
    case LINEERR_NODRIVER: return 0xC006D;
    case LINEERR_NOMEM: return 0xC0068;
    case LINEERR_OPERATIONFAILED: return kTapiOperationFailed;
    case LINEERR_RESOURCEUNAVAIL: return kTapiResourceUnavail;
    case LINEERR_UNINITIALIZED: return 0xC0070;
    case LINEERR_REINIT: return 0xC0067;
    default: return kTapiUnknownError;
    }
}

// Compares the whole value, not single bits: 0x20 gives 0xC00C9, but 0x21 would fall to
// kTapiDisconnected, as LINEDISCONNECTMODE_UNKNOWN does. A normal disconnect gets a nonzero code
// too.
DWORD CTAPIApp::DisconnectEC(DWORD mode)
{
    zebutil::LogMsgLn(1, "Disconnected aufgetreten %li", long(int32_t(mode)));
    switch (mode) {
    case LINEDISCONNECTMODE_NORMAL: return 0xC00CD;
    case LINEDISCONNECTMODE_BUSY: return 0xC00C9;
    case LINEDISCONNECTMODE_NOANSWER: return kTapiNoAnswer;
    case LINEDISCONNECTMODE_BADADDRESS: return 0xC00CB;
    case LINEDISCONNECTMODE_UNAVAIL: return 0xC00CE;
    case LINEDISCONNECTMODE_NODIALTONE: return kTapiNoDialtone;
    default: return kTapiDisconnected;
    }
}
