#pragma once

#include "Lib/commands/CommCmdInterface.h"

#include <memory>

// What the device holds: makes the interface of its connection kind and
// forwards the calls the device makes to it.
class ZEB_EXPORT CCongreteCommCmdInterface : public CCommCmdInterface {
public:
    // The inner interface of the kind, with the same device; an unknown kind
    // gets the one that carries no command.
    CCongreteCommCmdInterface(CKorDeviceAccess* device, CommCmdInterfaceTp kind);
    ~CCongreteCommCmdInterface() override;

    bool CanExecuteCommand(CommCmdTp command) override;
    uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) override;
    CommCmdInterfaceTp GetInterfaceType() override;
    uint32_t GetLastStatus(KorQStatus** out) override;
    uint32_t Exchange(const std::function<uint32_t()>& step) override;
    // The proxy itself opens and closes nothing: 0x4000A.
    uint32_t Open(bool silent) override;
    uint32_t Close(bool silent) override;

private:
    std::unique_ptr<CCommCmdInterface> m_pInterface;
};
