#pragma once

#include "KORPROJECT/project/NvMaster.h"
#include "Lib/device/KorDevice.h"

#include <cstdint>
#include <utility>

class CGlbMem;
class DocumentService;

namespace remote {

class RequestDispatcher;

// The requests that start and stop the current project's data transfer (515, 516).
class TransferHandlers {
public:
    // Mode 2's measuring starts run through `command`, silent.
    explicit TransferHandlers(DocumentService& documents,
                              NvMaster::DeviceCommand command = &KorDevice::ExecuteCommand)
        : m_documents(documents), m_command(std::move(command))
    {
    }

    uint32_t F_StartDevTransmission(CGlbMem& request, CGlbMem& reply);
    uint32_t F_StopDevTransmission(CGlbMem& request, CGlbMem& reply);

    // The handlers keep a reference to this object.
    void Register(RequestDispatcher& dispatcher);

private:
    // Command 6 on every device whose last reported state is "not started".
    void StartWaitingDevices(NvMaster& master);

    DocumentService& m_documents;
    NvMaster::DeviceCommand m_command;
};

}  // namespace remote
