#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the modem lines (component 12, "CommTAPI"), and the line
// errors and disconnect modes that TAPIEC and DisconnectEC map to them.
namespace comm {

constexpr DWORD kTapiNoLine = 0xC0001;           // no record for the line; a wrong call
constexpr DWORD kTapiNoSuchDevice = 0xC0002;     // device index out of range
constexpr DWORD kTapiDeviceUnusable = 0xC0003;
constexpr DWORD kTapiNoLineName = 0xC0004;       // no line device of that name
constexpr DWORD kTapiBusy = 0xC0009;
constexpr DWORD kTapiUnknownError = 0xC0064;      // also: no configuration interface
constexpr DWORD kTapiOperationFailed = 0xC0065;
constexpr DWORD kTapiNoDevice = 0xC006B;          // a missing tty, a missing name
constexpr DWORD kTapiResourceUnavail = 0xC006F;   // a tty in use
constexpr DWORD kTapiInvalLineHandle = 0xC0071;   // a removed record
constexpr DWORD kTapiDisconnected = 0xC00C8;      // disconnected, no carrier
constexpr DWORD kTapiNoAnswer = 0xC00CA;
constexpr DWORD kTapiNoDialtone = 0xC00CC;
constexpr DWORD kStartEventFailed = 268;

// Line errors.
constexpr DWORD LINEERR_BADDEVICEID = 0x80000002;
constexpr DWORD LINEERR_CALLUNAVAIL = 0x80000005;
constexpr DWORD LINEERR_INCOMPATIBLEAPIVERSION = 0x8000000C;
constexpr DWORD LINEERR_INIFILECORRUPT = 0x8000000E;
constexpr DWORD LINEERR_INVALAPPNAME = 0x80000015;
constexpr DWORD LINEERR_INVALCALLHANDLE = 0x80000018;
constexpr DWORD LINEERR_INVALLINEHANDLE = 0x8000002B;
constexpr DWORD LINEERR_INVALPARAM = 0x80000032;
constexpr DWORD LINEERR_NODEVICE = 0x80000042;
constexpr DWORD LINEERR_NODRIVER = 0x80000043;
constexpr DWORD LINEERR_NOMEM = 0x80000044;
constexpr DWORD LINEERR_OPERATIONFAILED = 0x80000048;
constexpr DWORD LINEERR_OPERATIONUNAVAIL = 0x80000049;
constexpr DWORD LINEERR_RESOURCEUNAVAIL = 0x8000004B;
constexpr DWORD LINEERR_UNINITIALIZED = 0x80000050;
constexpr DWORD LINEERR_REINIT = 0x80000052;

// Disconnect modes.
constexpr DWORD LINEDISCONNECTMODE_NORMAL = 0x1;
constexpr DWORD LINEDISCONNECTMODE_BUSY = 0x20;
constexpr DWORD LINEDISCONNECTMODE_NOANSWER = 0x40;
constexpr DWORD LINEDISCONNECTMODE_BADADDRESS = 0x80;
constexpr DWORD LINEDISCONNECTMODE_UNAVAIL = 0x800;
constexpr DWORD LINEDISCONNECTMODE_NODIALTONE = 0x1000;
constexpr DWORD LINEDISCONNECTMODE_UNKNOWN = 0x4;  // falls to the "any other" row

}  // namespace comm
