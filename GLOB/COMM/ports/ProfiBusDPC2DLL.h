#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/ports/ProfiBusBoardApi.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/system/Library.h"

#include <string>

// The DPV1 class-2 library, bound at run time with its seven entries.
class ZEB_EXPORT CProfiBusDPC2DLL {
public:
    static constexpr const char* kDefaultName = "DPC2Lib";

    // 0, or 0x20200 (logged) when the library or one of its entries is missing.
    DWORD Init(const std::string& name);
    // An error description as a result code of component 2.
    static DWORD DPC2EC(const dpc2_error& error);

    dpc2_activate_function* dpc2_activate = nullptr;
    dpc2_activate_name_function* dpc2_activate_name = nullptr;
    dpc2_reset_function* dpc2_reset = nullptr;
    dpc2_initiate_function* dpc2_initiate = nullptr;
    dpc2_block_function* dpc2_abort = nullptr;
    dpc2_block_function* dpc2_read = nullptr;
    dpc2_block_function* dpc2_write = nullptr;

private:
    plat::Library m_Library;
};
