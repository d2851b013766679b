#include "Lib/commands/PBCommCmdInterface.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/CommandTables.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/status/KorQStatus.h"

#include <memory>

using namespace korqdev;

namespace {

// The answer of the status command on the bus: its window is not shown there.
constexpr uint32_t kStatusNotShown = 0x40000;

}  // namespace

bool CPBCommCmdInterface::CanExecuteCommand(CommCmdTp command) { return CarriesCommand(GetInterfaceType(), command); }

uint32_t CPBCommCmdInterface::ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text)
{
    return RunOfKind(command, silent, text);
}

// The bus knows no login: the sequences run without their telegrams.
uint32_t CPBCommCmdInterface::Login(bool) { return comm::kOk; }

uint32_t CPBCommCmdInterface::Logout(bool) { return comm::kOk; }

uint32_t CPBCommCmdInterface::ShowMeasuredValues(bool) { return kNotSupported; }

uint32_t CPBCommCmdInterface::CalibrateDevice(bool) { return kNotSupported; }

uint32_t CPBCommCmdInterface::SetBusAddress(bool) { return kNotSupported; }

uint32_t CPBCommCmdInterface::ReadDeviceState(bool, CGlbMem* text)
{
    CKorQDevConnection* conn = Connection();
    if (!conn)
        return kNotSupported;
    if (text) {
        KorQStatus* status = nullptr;
        conn->GetLastStatus(&status);
        std::unique_ptr<KorQStatus> owned(status);
    }
    return kStatusNotShown;
}
