#pragma once

#include "KORPROJECT/remote/RequestDispatcher.h"

#include <cstdint>

class CGlbMem;
class DocumentService;
class NvMaster;

namespace remote {

class DeviceHandlers;

// The requests that start and stop the current project's data transfer (515, 516).
class TransferHandlers {
public:
    // Mode 2's measuring starts run as exchanges of `devices`, beside the loop.
    TransferHandlers(DocumentService& documents, DeviceHandlers& devices)
        : m_documents(documents), m_devices(devices)
    {
    }

    void F_StartDevTransmission(CGlbMem& request, CGlbMem& reply, RequestDone done);
    uint32_t F_StopDevTransmission(CGlbMem& request, CGlbMem& reply);

    // The handlers keep a reference to this object, and this one to the
    // dispatcher, which runs the start of a transfer at mode 2's end.
    void Register(RequestDispatcher& dispatcher);

private:
    // The current master whose transfer may start; null with `result` set to
    // 3, or to the busy answer while a device of it is in use.
    NvMaster* StartableMaster(uint32_t& result);
    // Command 6 on every device whose last reported state is "not started",
    // each in an exchange of its own; `then` takes 0 once all have ended, or
    // at once the busy answer of a device whose turn is held, before any
    // starts.
    void StartWaitingDevices(NvMaster& master, RequestDone then);
    uint32_t StartTransfer();

    DocumentService& m_documents;
    DeviceHandlers& m_devices;
    const RequestDispatcher* m_dispatcher = nullptr;
};

}  // namespace remote
