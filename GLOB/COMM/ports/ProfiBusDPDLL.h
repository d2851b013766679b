#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/ports/ProfiBusBoardApi.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/system/Library.h"

#include <string>

// The DP master board library, bound at run time with its eight entries.
class ZEB_EXPORT CProfiBusDPDLL {
public:
    static constexpr const char* kDefaultName = "DPLib";

    // 0, or 0x20100 (logged) when the library or one of its entries is missing.
    DWORD Init(const std::string& name);
    // A DP result as a result code of component 2.
    static DWORD DPEC(WORD result);

    dpn_function* dpn_init = nullptr;
    dpn_function* dpn_reset = nullptr;
    dpn_function* dpn_read_bus_par = nullptr;
    dpn_function* dpn_read_slv_par = nullptr;
    dpn_function* dpn_out_slv = nullptr;
    dpn_function* dpn_in_slv = nullptr;
    dpn_function* dpn_read_slv = nullptr;
    dpn_function* dpn_read_sys_info = nullptr;

private:
    plat::Library m_Library;
};
