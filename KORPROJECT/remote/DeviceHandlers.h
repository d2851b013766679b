#pragma once

#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "Lib/device/HandedCommand.h"
#include "Lib/device/KorDevice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class CGlbMem;
class NvDevice;
class DocumentService;

namespace remote {

// Runs a piece of work that talks to the device and hands its result to
// `then`: here and now by default; the program runs the work beside its
// event loop and calls `then` from that loop once the work has ended.
using DeviceExchange = std::function<uint32_t()>;
using ExchangeDone = std::function<void(uint32_t result)>;
using DeviceExchangeRunner = std::function<void(KorDevice& device, DeviceExchange exchange, ExchangeDone then)>;
void RunExchangeHere(KorDevice& device, DeviceExchange exchange, ExchangeDone then);
// An exchange's end, on the GUI thread, gets its chances to change its
// device: when the program may change it now (its own loop, nothing held),
// when it may not, and when the change is given up (the program ends). It
// says true once it is done.
enum class EndChance { kMayChange, kNotNow, kGiveUp };
using ExchangeEnd = std::function<bool(EndChance chance)>;
// Offers an end its chances until it is done: at once by default, and given
// up when it cannot change its device then.
using ExchangeEndRunner = std::function<void(ExchangeEnd end)>;
void EndExchangeHere(ExchangeEnd end);
// Runs a handed device command with its text inside an exchange.
using HandedCommandRun = std::function<uint32_t(korqdev::HandedCommand& command, CGlbMem* text)>;

// The requests on the devices of the current project (511-514, 522, 523,
// 550, 551). A device is known by the component id that 511 reports; its
// node gives the device manager's device. The requests that talk to a
// device (513, 514, 522, 523, 551) are answered once their exchange has
// ended; a 522 that arrives meanwhile answers what the device's last
// exchange read (busy when that exchange read no state) instead of starting
// a second exchange with that device. What a command
// changes in its device is applied in the device's turn, from the program's
// own loop once nothing holds the program: the device stays in use until
// then, and its caller does not wait for it. Commands that would change or
// use what the running transfer uses are refused meanwhile, and no transfer
// starts while a device is in use.
class DeviceHandlers {
public:
    // Device commands run through `command` (the handed command itself by
    // default), always silent; every exchange with a device runs through
    // `runner`, and its end through `ends`.
    explicit DeviceHandlers(DocumentService& documents,
                            HandedCommandRun command = &korqdev::HandedCommand::Execute,
                            DeviceExchangeRunner runner = &RunExchangeHere,
                            ExchangeEndRunner ends = &EndExchangeHere)
        : m_documents(documents), m_command(std::move(command)), m_runner(std::move(runner)),
          m_ends(std::move(ends))
    {
    }

    uint32_t F_GetDevices(CGlbMem& request, CGlbMem& reply);
    uint32_t F_GetDevChannels(CGlbMem& request, CGlbMem& reply);
    void F_StartDevMeasurement(CGlbMem& request, CGlbMem& reply, RequestDone done);
    void F_StopDevMeasurement(CGlbMem& request, CGlbMem& reply, RequestDone done);
    void F_GetDevState(CGlbMem& request, CGlbMem& reply, RequestDone done);
    void F_DevRestart(CGlbMem& request, CGlbMem& reply, RequestDone done);
    uint32_t F_QueryDevCmd(CGlbMem& request, CGlbMem& reply);
    void F_ExecDevCmd(CGlbMem& request, CGlbMem& reply, RequestDone done);

    // The start of a waiting device for 515's mode 2, in an exchange like
    // the requests': command 6 when the status it reads says "not started";
    // `done` takes the command's result (0 without one). A device in use
    // refuses it, busy.
    void StartIfNotStarted(NvDevice& node, RequestDone done);
    // Runs `change` with true once the program may change its project (at
    // once where it may), as an exchange's end; with false when the program
    // ends first.
    void WhenMayChange(std::function<void(bool may)> change);
    // Why a device in use refuses another exchange.
    static uint32_t Busy(const NvDevice& node);

    // The handlers keep a reference to this object.
    void Register(RequestDispatcher& dispatcher);

private:
    // The node of the component id that leads the request data, which has
    // a device; null with `result` set to 3 without a document, else to
    // `notFound`.
    NvDevice* FindDevice(const CGlbMem& request, uint32_t notFound, uint32_t& result);
    // The work with the node's device through the runner; the device is in
    // use by it until its end is done. The end finds the device again by its
    // component id: while it is there, `then` takes the result, and what the
    // work changed in it (`handed`) is applied on this thread once it may
    // be; `gone` takes an error when it went meanwhile.
    void Exchange(NvDevice& node, std::shared_ptr<korqdev::HandedCommand> handed, DeviceExchange work,
                  ExchangeDone then, RequestDone gone);
    struct Ending;
    // One chance of an exchange's end; true once it is done.
    bool End(Ending& ending, EndChance chance);
    // The node of an exchange's device if it is still there, in that exchange's use.
    NvDevice* UsedBy(uint32_t id, uint64_t use);
    bool TransferRuns();
    // A silent device command, handed to the exchange; `text` lives until the
    // answer. A device in use refuses it, busy.
    void Run(NvDevice& node, CommCmdTp code, std::shared_ptr<CGlbMem> text, ExchangeDone then, RequestDone done);
    void Run(NvDevice& node, CommCmdTp code, std::shared_ptr<CGlbMem> text, RequestDone done);
    void RunWithText(NvDevice& node, CommCmdTp code, const std::string& text, RequestDone done);
    // 522's identification number: 0 or the command's result. Inside an
    // exchange, with nothing of the handlers'.
    static uint32_t ReadIdentNumber(const HandedCommandRun& command, korqdev::HandedCommand& identification,
                                    uint32_t& number);
    // 522's state byte and number, as read last from the device.
    struct KnownState {
        uint8_t state = 0;
        uint32_t number = 0;
    };

    DocumentService& m_documents;
    HandedCommandRun m_command;
    DeviceExchangeRunner m_runner;
    ExchangeEndRunner m_ends;
    std::map<uint32_t, KnownState> m_known;   // by component id
    uint64_t m_lastUse = 0;                   // the last exchange's id
};

}  // namespace remote
