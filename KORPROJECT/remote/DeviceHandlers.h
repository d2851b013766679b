#pragma once

#include "KORPROJECT/project/NvMaster.h"
#include "Lib/device/KorDevice.h"

#include <cstdint>
#include <string>
#include <utility>

class CGlbMem;
class DocumentService;

namespace remote {

class RequestDispatcher;

// The requests on the devices of the current project (511-514, 522, 523,
// 550, 551). A device is known by the component id that 511 reports; its
// node gives the device manager's device.
class DeviceHandlers {
public:
    // Device commands run through `command` (the device's own by default),
    // always silent.
    explicit DeviceHandlers(DocumentService& documents,
                            NvMaster::DeviceCommand command = &KorDevice::ExecuteCommand)
        : m_documents(documents), m_command(std::move(command))
    {
    }

    uint32_t F_GetDevices(CGlbMem& request, CGlbMem& reply);
    uint32_t F_GetDevChannels(CGlbMem& request, CGlbMem& reply);
    uint32_t F_StartDevMeasurement(CGlbMem& request, CGlbMem& reply);
    uint32_t F_StopDevMeasurement(CGlbMem& request, CGlbMem& reply);
    uint32_t F_GetDevState(CGlbMem& request, CGlbMem& reply);
    uint32_t F_DevRestart(CGlbMem& request, CGlbMem& reply);
    uint32_t F_QueryDevCmd(CGlbMem& request, CGlbMem& reply);
    uint32_t F_ExecDevCmd(CGlbMem& request, CGlbMem& reply);

    // The handlers keep a reference to this object.
    void Register(RequestDispatcher& dispatcher);

private:
    // The device of the component id that leads the request data; null
    // with `result` set to 3 without a document, else to `notFound`.
    KorDevice* FindDevice(const CGlbMem& request, uint32_t notFound, uint32_t& result);
    uint32_t Run(KorDevice& device, CommCmdTp code, CGlbMem* text = nullptr);
    uint32_t RunWithText(KorDevice& device, CommCmdTp code, const std::string& text);
    // 522's identification number: 0 or the command's result.
    uint32_t ReadIdentNumber(KorDevice& device, uint32_t& number);

    DocumentService& m_documents;
    NvMaster::DeviceCommand m_command;
};

}  // namespace remote
