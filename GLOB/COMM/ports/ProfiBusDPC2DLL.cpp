/*
 * Binds the DPV1 class-2 board library at run time and turns its error descriptions into result
 * codes. Init has to succeed before a caller uses the function pointers. DPC2EC needs no loaded
 * library: it picks a translation by error class, one for errors reported by the slave and one for
 * the library's own results. Values without a translation are logged and still give an error code.
 */
#include "COMM/ports/ProfiBusDPC2DLL.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/BoardLibrary.h"
#include "COMM/ports/ProfiBusResults.h"
#include "WVS/log/Log.h"

using namespace comm;

namespace {

constexpr BYTE kDPV1Decode = 0x80;
constexpr WORD kSlaveErrorClass = 2;
constexpr WORD kFirstLibraryClass = 3;
constexpr WORD kLastLibraryClass = 6;

// DPV1 error code 1 (class in the high nibble) of a slave's error.
DWORD SlaveErrorCode(BYTE code1)
{
    // 0xB2 splits into class 11 and code 2, which gives 0x2008E.
    const int errorClass = code1 >> 4;
    const int code = code1 & 0x0F;
    switch (errorClass) {
    case 10:  // application
        // Listed one by one because the codes have a gap: 3 to 7 are unsupported although the
        // results run on.
        switch (code) {
        case 0: return 0x20082;
        case 1: return 0x20083;
        case 2: return 0x20084;
        case 8: return 0x20085;
        case 9: return 0x20086;
        default: break;
        }
        break;
    case 11:  // access
        if (code <= 9)
            return 0x2008C + DWORD(code);
        break;
    case 12:  // resource
        if (code <= 3)
            return 0x200A0 + DWORD(code);
        break;
    default:
        break;
    }
    // Unknown classes and unknown codes within a known class both end up here.
    zebutil::LogMsgLn("CProfiBusDPC2DLL::DPC2EC - Unsupported Event.Error_Code_1: Code => %i, Class => %i.", code,
                      errorClass);
    return kDPC2UnsupportedError;
}

// Both ends are included, and results within a range map to consecutive codes.
struct ResultRangeTp {
    WORD first, last;
    DWORD code;  // of first
};

// The library's own result codes.
constexpr ResultRangeTp kLibraryResults[] = {
    {0x1000, 0x1010, 0x20040}, {0x1012, 0x1013, 0x20052}, {0x2000, 0x2003, 0x20054},
    {6, 6, 0x20058},           {14, 14, 0x20059},         {16, 16, 0x2005A},
    {22, 22, 0x2005B},         {28, 28, 0x2005C},         {4, 4, 0x2005D},
    {9, 9, 0x2005E},           {30, 30, 0x2005F},         {17, 17, 0x20051},
    {298, 298, 0x20060},       {302, 302, 0x20061},       {306, 306, 0x20062},
    {202, 203, 0x20063},       {207, 208, 0x20065},       {231, 231, 0x20067},
    {233, 234, 0x20068},       {242, 244, 0x2006A},
};

DWORD LibraryResultCode(WORD result)
{
    if (result == 0)
        return kOk;
    // The offset into the range is added to its first code: 0x1013 lies one behind 0x1012 and
    // gives 0x20053. The ranges do not overlap, so their order does not matter.
    for (const ResultRangeTp& range : kLibraryResults)
        if (result >= range.first && result <= range.last)
            return range.code + (result - range.first);
    zebutil::LogMsgLn("CProfiBusDPC2DLL::DPC2EC - Illegal DPC2Result: %u.", unsigned(result));
    // Keeps the unknown result readable in the code. The 0x80 sets bit 15, which no table code
    // has: 300 (0x012C) becomes 0x2812C.
    return 0x20000 | DWORD((result >> 8) | 0x80) << 8 | (result & 0xFF);
}

}  // namespace

DWORD CProfiBusDPC2DLL::Init(const std::string& name)
{
    switch (LoadBoardLibrary(m_Library, name,
                             {{"dpc2_activate", EntryTarget(dpc2_activate)},
                              {"dpc2_activate_name", EntryTarget(dpc2_activate_name)},
                              {"dpc2_reset", EntryTarget(dpc2_reset)},
                              {"dpc2_initiate", EntryTarget(dpc2_initiate)},
                              {"dpc2_abort", EntryTarget(dpc2_abort)},
                              {"dpc2_read", EntryTarget(dpc2_read)},
                              {"dpc2_write", EntryTarget(dpc2_write)}})) {
    case BoardLoadTp::Loaded:
        return kOk;
    case BoardLoadTp::LibraryMissing:
        zebutil::LogMsgLn("CProfiBusDPC2DLL::Init - Failed to load DLL %s.", name.c_str());
        return kDPC2LibraryMissing;
    case BoardLoadTp::EntryMissing:
        break;
    }
    // Both failures return the same code, so only the log tells a missing entry from a missing
    // library.
    zebutil::LogMsgLn("CProfiBusDPC2DLL::Init - Failed to retrieve fct pointers from DLL %s.", name.c_str());
    return kDPC2LibraryMissing;
}

DWORD CProfiBusDPC2DLL::DPC2EC(const dpc2_error& error)
{
    const WORD errorClass = error.error_class;
    if (errorClass == kSlaveErrorClass) {
        // error_code_1 has the class and code layout only under this decode value, so others are
        // turned away before it is split.
        if (error.error_decode != kDPV1Decode) {
            zebutil::LogMsgLn("CProfiBusDPC2DLL::DPC2EC - Unsupported Event.Error_Decode => %i.",
                              int(error.error_decode));
            return kDPC2UnsupportedError;
        }
        return SlaveErrorCode(error.error_code_1);
    }
    // For these classes only the library's result counts; the slave's error bytes are not looked
    // at.
    if (errorClass >= kFirstLibraryClass && errorClass <= kLastLibraryClass)
        return LibraryResultCode(error.result);
    zebutil::LogMsgLn("CProfiBusDPC2DLL::DPC2EC - Unsupported Error Class: %u.", unsigned(errorClass));
    return kDPC2UnsupportedClass;
}
