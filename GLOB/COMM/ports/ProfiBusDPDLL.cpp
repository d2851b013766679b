/*
 * Binds the DP master board library at run time and translates its results. Init has to succeed
 * before the function pointers are used, whereas DPEC is static and works without a library.
 */
#include "COMM/ports/ProfiBusDPDLL.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/BoardLibrary.h"
#include "COMM/ports/ProfiBusResults.h"
#include "WVS/log/Log.h"

using namespace comm;

namespace {
constexpr WORD kFirstDPResult = 128;
constexpr WORD kLastDPResult = 152;
}  // namespace

DWORD CProfiBusDPDLL::Init(const std::string& name)
{
    switch (LoadBoardLibrary(m_Library, name,
                             {{"dpn_init", EntryTarget(dpn_init)},
                              {"dpn_reset", EntryTarget(dpn_reset)},
                              {"dpn_read_bus_par", EntryTarget(dpn_read_bus_par)},
                              {"dpn_read_slv_par", EntryTarget(dpn_read_slv_par)},
                              {"dpn_out_slv", EntryTarget(dpn_out_slv)},
                              {"dpn_in_slv", EntryTarget(dpn_in_slv)},
                              {"dpn_read_slv", EntryTarget(dpn_read_slv)},
                              {"dpn_read_sys_info", EntryTarget(dpn_read_sys_info)}})) {
    case BoardLoadTp::Loaded:
        return kOk;
    case BoardLoadTp::LibraryMissing:
        zebutil::LogMsgLn("CProfiBusDPDLL::Init - Failed to load DLL %s.", name.c_str());
        return kDPLibraryMissing;
    case BoardLoadTp::EntryMissing:
        break;
    }
    // Returns the same code as a missing library; the log text makes the difference.
    zebutil::LogMsgLn("CProfiBusDPDLL::Init - Failed to retrieve fct pointers from DLL %s.", name.c_str());
    return kDPLibraryMissing;
}

DWORD CProfiBusDPDLL::DPEC(WORD result)
{
    if (result == 0)
        return kOk;
    // The known results map to consecutive codes from 1 up: 128 gives 0x20001 and 152 gives
    // 0x20019.
    if (result >= kFirstDPResult && result <= kLastDPResult)
        return 0x20000 + (result - (kFirstDPResult - 1));
    zebutil::LogMsgLn("CProfiBusDPDLL::DPEC - Illegal DPResult: %u.", unsigned(result));
    // Only the low 12 bits survive: 300 (0x12C) gives 0x2F12C, but 0x112C would give the same. The
    // full number is in the log.
    return 0x2F000 | (result & 0xFFF);
}
