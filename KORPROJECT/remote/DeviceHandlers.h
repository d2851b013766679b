#pragma once

#include "KORPROJECT/project/NvMaster.h"
#include "Lib/device/KorDevice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

class CGlbMem;
class DocumentService;

namespace remote {

class RequestDispatcher;

// Runs a piece of work that talks to a device and returns its result: here
// and now by default; the program runs it beside its event loop.
using DeviceExchangeRunner = std::function<uint32_t(const std::function<uint32_t()>& exchange)>;
uint32_t RunExchangeHere(const std::function<uint32_t()>& exchange);

// The requests on the devices of the current project (511-514, 522, 523,
// 550, 551). A device is known by the component id that 511 reports; its
// node gives the device manager's device. A request that arrives while a
// device command of another request runs (the command pumps events) never
// starts a second exchange with that device.
class DeviceHandlers {
public:
    // Device commands run through `command` (the device's own by default),
    // always silent; every exchange with a device runs through `runner`.
    explicit DeviceHandlers(DocumentService& documents,
                            NvMaster::DeviceCommand command = &KorDevice::ExecuteCommand,
                            DeviceExchangeRunner runner = &RunExchangeHere)
        : m_documents(documents), m_command(std::move(command)), m_runner(std::move(runner))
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
    // The work with the device through the runner; the device counts as in exchange meanwhile.
    uint32_t Exchange(KorDevice& device, const std::function<uint32_t()>& work);
    uint32_t Run(KorDevice& device, CommCmdTp code, CGlbMem* text = nullptr);
    uint32_t RunWithText(KorDevice& device, CommCmdTp code, const std::string& text);
    // 522's identification number: 0 or the command's result. Inside an exchange.
    uint32_t ReadIdentNumber(KorDevice& device, uint32_t& number);
    // 522's state byte and number, as read last from the device.
    struct KnownState {
        uint8_t state = 0;
        uint32_t number = 0;
    };

    DocumentService& m_documents;
    NvMaster::DeviceCommand m_command;
    DeviceExchangeRunner m_runner;
    std::set<const KorDevice*> m_exchanging;  // an exchange of a request runs with them
    std::map<uint32_t, KnownState> m_known;   // by component id
};

}  // namespace remote
