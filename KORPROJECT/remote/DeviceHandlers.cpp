/*
 * Serves the requests that list devices, read their channels and state, and start, stop or command
 * them. Some are answered at once from the project; those that talk to a device go through
 * Exchange, which marks the node as in use, gives the work to m_runner and leaves the finish to
 * End by way of m_ends. End finds the node again by id and use number, applies what the command
 * changed, clears the mark and answers once. m_known keeps the last state read per device id, for
 * state requests that arrive while the device is busy.
 */
#include "KORPROJECT/remote/DeviceHandlers.h"

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "Lib/device/KorDevice.h"
#include "KORPROJECT/remote/ChannelRecords.h"
#include "KORPROJECT/remote/CurrentProject.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "VASKO32/num/CNumString.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace remote {

namespace {

constexpr uint32_t kNameField = 32;
constexpr uint32_t kVoltageField = 16;
constexpr uint32_t kStateRecordSize = 1069;  // id, name, number, state code, 1028 reserved
constexpr uint32_t kIdentNumberAt = 45;
constexpr uint32_t kIdentNumberDigits = 9;

// Modes of 513.
enum StartMode : uint16_t { kStartNow = 1, kStartAt = 2, kStartInInterval = 3 };

// The number that stands at 45-53 of the identification text, as far as the
// text reaches; 0 when none does.
uint32_t IdentNumber(const CGlbMem& text)
{
    const char* bytes = reinterpret_cast<const char*>(text.GetPtr());
    if (!bytes || text.GetSize() <= kIdentNumberAt)
        return 0;
    // The length is bounded by the block, by 9 digits and by the first zero, and the copy gives
    // atol a terminated text. A block of 50 bytes leaves at most 5 characters; a field that does
    // not start with a number gives 0.
    const std::string field(bytes + kIdentNumberAt,
                            strnlen(bytes + kIdentNumberAt, std::min(text.GetSize() - kIdentNumberAt, kIdentNumberDigits)));
    return uint32_t(std::atol(field.c_str()));
}

// Commands that would change what the running transfer uses (the line, the
// connection's settings, the channels its data save writes) or that the
// user's menu greys while it runs.
bool RefusedDuringTransfer(CommCmdTp code)
{
    switch (code) {
    case cmdOpen:
    case cmdClose:
    case cmdSendDevicePar:
    case cmdReceiveDevicePar:
    case cmdIdentification:
    case cmdSendCommPar:
    case cmdReceiveCommPar:
    case cmdDeviceState:
        return true;
    // Starting, stopping and restarting a measurement fall here, so Run does not refuse them while
    // a transfer runs.
    default:
        return false;
    }
}

}  // namespace

// Reads the component id from the first 4 bytes of the request. A node without a KorDevice counts
// as not found, so callers may use GetDevice() of the returned node without a test. A missing
// project gives kErrWrongState whatever notFound says.
NvDevice* DeviceHandlers::FindDevice(const CGlbMem& request, uint32_t notFound, uint32_t& result)
{
    NvMaster* master = CurrentMaster(m_documents);
    if (!master) {
        result = kErrWrongState;
        return nullptr;
    }
    NvDevice* node = FindDeviceNode(*master, ReadU32(request.GetPtr()));
    if (!node || !node->GetDevice())
        node = nullptr;
    result = node ? 0 : notFound;
    return node;
}

// Does the work on the calling thread, so the exchange has ended, and may have been answered,
// before this returns.
void RunExchangeHere(KorDevice&, DeviceExchange exchange, ExchangeDone then) { then(exchange()); }

// Meant for a node that is in use: a replaced connection gives kProgramBusy, and any other mark
// stands for an exchange.
uint32_t DeviceHandlers::Busy(const NvDevice& node)
{
    return node.Use() == NvDevice::kConnectionChange ? kProgramBusy : kDeviceExchangeRuns;
}

// Two calls are enough: when End cannot apply the changes at the first, kGiveUp makes it drop them
// and finish.
void EndExchangeHere(ExchangeEnd end)
{
    if (!end(EndChance::kMayChange))
        end(EndChance::kGiveUp);
}

// What End needs across several calls, after the handler has returned. It holds the id and the use
// number instead of the node, which may be gone by then; "then" receives the result of the
// exchange, "gone" is called when the device has disappeared before an answer.
struct DeviceHandlers::Ending {
    uint32_t id;
    uint64_t use;
    std::shared_ptr<korqdev::HandedCommand> handed;
    ExchangeDone then;
    RequestDone gone;
    uint32_t result = 0;
    bool answered = false;

    void Answer()
    {
        // The flag is set before the call, so a later or nested Answer does nothing.
        if (!std::exchange(answered, true)) then(result);
    }
};

// The node must have a KorDevice and must not be in use; callers check both first. The result
// passes from the runner to "end", which stores it and queues End with m_ends.
void DeviceHandlers::Exchange(NvDevice& node, std::shared_ptr<korqdev::HandedCommand> handed, DeviceExchange work,
                              ExchangeDone then, RequestDone gone)
{
    // Nothing removes the node, its project or its connection meanwhile: each
    // such act asks whether the device is in use (DeviceUse.h).
    const uint64_t use = ++m_lastUse;
    const uint32_t id = node.GetId();
    // The mark must stand before the runner is called: RunExchangeHere finishes within that call,
    // and End would otherwise take the device for gone.
    node.SetUse(use);
    auto ending = std::make_shared<Ending>(Ending{id, use, std::move(handed), std::move(then), std::move(gone)});
    auto end = [this, ending](uint32_t result) {
        ending->result = result;
        m_ends([this, ending](EndChance chance) { return End(*ending, chance); });
    };
    m_runner(*node.GetDevice(), std::move(work), std::move(end));
}

// Returns true when the exchange is finished and false to be called again. With changes pending,
// kNotNow answers the caller and returns false with the mark still set; a later kMayChange applies
// them, clears the mark and returns true, and the second Answer has no effect. Without changes any
// chance finishes at once.
bool DeviceHandlers::End(Ending& ending, EndChance chance)
{
    NvDevice* node = UsedBy(ending.id, ending.use);
    if (!node) {
        zebutil::LogMsgLn("Device %u went during its exchange: 0x%X not delivered", ending.id, ending.result);
        if (!std::exchange(ending.answered, true)) ending.gone(kNoDeviceWithId);
        return true;
    }
    if (ending.handed->HasChanges()) {
        if (chance == EndChance::kGiveUp) {
            zebutil::LogErr("Device %u: what command %u changed is dropped.", ending.id,
                            unsigned(ending.handed->Command()));
        } else if (chance == EndChance::kNotNow || !ending.handed->Apply(*node->GetDevice())) {
            // Here, where reads and paints run, once no job of the GUI thread
            // uses the device; its caller does not wait. No transfer starts
            // meanwhile: the device is in use.
            ending.Answer();
            return false;
        }
    }
    // Cleared before the answer, so that a callback that starts the next exchange does not find
    // the device busy with this one.
    node->SetUse(0);
    ending.Answer();
    return true;
}

// The id alone is not enough, since another node may have received it meanwhile. The use number
// differs for each exchange, so a node with the same id but another mark is not taken for this
// one.
NvDevice* DeviceHandlers::UsedBy(uint32_t id, uint64_t use)
{
    // Looked up again: the end keeps no reference into the tree.
    NvMaster* master = m_documents.GetMaster();
    NvDevice* node = master ? FindDeviceNode(*master, id) : nullptr;
    return node && node->Use() == use && node->GetDevice() ? node : nullptr;
}

bool DeviceHandlers::TransferRuns()
{
    NvMaster* master = m_documents.GetMaster();
    return master && master->IsTransferRunning();
}

// Postpones the change while the answer is kNotNow. It is then called with true when it may act,
// or with false when the wait is given up, so the callback must handle both.
void DeviceHandlers::WhenMayChange(std::function<void(bool may)> change)
{
    m_ends([change = std::move(change)](EndChance chance) {
        if (chance == EndChance::kNotNow)
            return false;
        change(chance == EndChance::kMayChange);
        return true;
    });
}

// "then" gets the result of a command that ran; "done" gets a refusal or the loss of the device.
// Both refusals come before m_known is touched, so a refused request leaves the last known state
// in place.
void DeviceHandlers::Run(NvDevice& node, CommCmdTp code, std::shared_ptr<CGlbMem> text, ExchangeDone then,
                         RequestDone done)
{
    if (node.InUse())
        return done(Busy(node));
    if (RefusedDuringTransfer(code) && TransferRuns())
        return done(kTransferUsesDevice);
    // What 522 read last may be changed by this exchange.
    m_known.erase(node.GetId());
    auto handed = std::make_shared<korqdev::HandedCommand>(*node.GetDevice(), code);
    // The work shares ownership of the command and the text, because it may run after this method
    // has returned. A null text reaches the command as a null pointer.
    Exchange(node, handed, [command = m_command, handed, text] { return command(*handed, text.get()); },
             std::move(then), std::move(done));
}

void DeviceHandlers::Run(NvDevice& node, CommCmdTp code, std::shared_ptr<CGlbMem> text, RequestDone done)
{
    Run(node, code, std::move(text), done, done);
}

// The text is passed by its length, without a closing zero.
void DeviceHandlers::RunWithText(NvDevice& node, CommCmdTp code, const std::string& text, RequestDone done)
{
    auto block = std::make_shared<CGlbMem>();
    if (!block->AddTail(text.data(), uint32_t(text.size())))
        return done(kErrOutOfMemory);
    Run(node, code, std::move(block), std::move(done));
}

uint32_t DeviceHandlers::F_GetDevices(CGlbMem&, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetDevices");
    NvMaster* master = CurrentMaster(m_documents);
    if (!master)
        return kErrWrongState;
    zebutil::LogMsgLn("Query device list");
    for (NvDevice* node : CollectDevices(*master)) {
        KorDevice* device = node->GetDevice();
        zebutil::LogMsgLn("device id.%d", int(node->GetId()));
        // A node without a KorDevice is still listed, with an empty voltage and a frequency of 0.
        const std::string voltage = device ? CNumString(device->GetNominalVoltage(), false) + " V" : std::string();
        if (!AppendU32(reply, node->GetId()) || !AppendTextField(reply, node->GetName().c_str(), kNameField) ||
            !AppendTextField(reply, voltage.c_str(), kVoltageField) ||
            !AppendU16(reply, device ? uint16_t(device->GetNominalFrequency()) : 0))
            return kErrOutOfMemory;
    }
    zebutil::LogMsgLn("F_GetDevices return");
    return 0;
}

uint32_t DeviceHandlers::F_GetDevChannels(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetDevChannels");
    uint32_t result = 0;
    NvDevice* node = FindDevice(request, kNoDeviceWithId, result);
    if (!node)
        return result;
    const std::vector<VkChannel*>* channels = node->GetDevice()->GetActiveChannelList();
    // A missing list is an error, while an empty one gives an empty reply and success.
    if (!channels)
        return kNoActiveChannelList;
    for (const VkChannel* channel : *channels)
        if (!AppendChannelRecord(reply, *channel))
            return kErrOutOfMemory;
    zebutil::LogMsgLn("F_GetDevChannels return");
    return 0;
}

void DeviceHandlers::F_StartDevMeasurement(CGlbMem& request, CGlbMem&, RequestDone done)
{
    zebutil::LogMsgLn("F_StartDevMeasurement");
    uint32_t result = 0;
    NvDevice* device = FindDevice(request, kErrWrongState, result);
    if (!device)
        return done(result);
    // The 14 bytes are the id at 0, the mode at 4, the start time at 6 and the stop time at 10.
    // Mode 1 reads neither time, mode 2 just the start.
    const unsigned char* data = request.GetPtr();
    const auto timeText = [data](const char* label, uint32_t at) {
        return korqdev::TimeText(label, std::time_t(ReadU32(data + at)));
    };
    const uint16_t mode = ReadU16(data + 4);
    switch (mode) {
    case kStartNow:
        return Run(*device, cmdStartMeasuring, nullptr, std::move(done));
    case kStartAt:
        return RunWithText(*device, cmdStartMeasuring, timeText(korqdev::kTimeToStartInterval, 6), std::move(done));
    case kStartInInterval:
        // Start and stop text back to back, without a separator or a zero.
        return RunWithText(*device, cmdStartInInterval,
                           timeText(korqdev::kTimeToStartInterval, 6) + timeText(korqdev::kTimeToStopInterval, 10),
                           std::move(done));
    default:
        zebutil::LogMsgLn("Illegaler Anfragemodus %d", int(mode));
        return done(kErrWrongState);
    }
}

void DeviceHandlers::F_StopDevMeasurement(CGlbMem& request, CGlbMem&, RequestDone done)
{
    zebutil::LogMsgLn("F_StopDevMeasurement");
    uint32_t result = 0;
    NvDevice* device = FindDevice(request, kErrWrongState, result);
    if (!device)
        return done(result);
    // A nonzero word after the id stops the measurement and clears as well; 0 just stops it.
    Run(*device, ReadU16(request.GetPtr() + 4) != 0 ? cmdStopAndClear : cmdStopMeasuring, nullptr, std::move(done));
}

// Runs inside the work of an exchange and therefore uses just its arguments, no member of the
// handlers. On every failure the number stays 0.
uint32_t DeviceHandlers::ReadIdentNumber(const HandedCommandRun& command, korqdev::HandedCommand& identification,
                                         uint32_t& number)
{
    number = 0;
    CGlbMem text;
    const uint32_t result = command(identification, &text);
    if (result == korqdev::kNotSupported)
        return 0;  // a device without command interface has no number
    if (result != 0)
        return result;
    zebutil::LogMsgLn("Result from device: Device State");
    // The log line below prints the block as a C string, so it needs a closing zero.
    const char zero = 0;
    if (!text.AddTail(&zero, 1))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("%s", reinterpret_cast<const char*>(text.GetPtr()));
    number = IdentNumber(text);
    return 0;
}

void DeviceHandlers::F_GetDevState(CGlbMem& request, CGlbMem& reply, RequestDone done)
{
    zebutil::LogMsgLn("F_GetDevState");
    NvMaster* master = CurrentMaster(m_documents);
    if (!master)
        return done(kErrWrongState);
    const uint32_t id = ReadU32(request.GetPtr());
    // Looked up here and not through FindDevice, because a node without a KorDevice is a valid
    // answer with state 0 and not an error.
    NvDevice* node = FindDeviceNode(*master, id);
    if (!node)
        return done(kErrWrongState);
    auto record = std::make_shared<std::array<unsigned char, kStateRecordSize>>();
    record->fill(0);
    WriteU32(record->data(), id);
    // At most 31 characters are copied, so the zero already at offset 35 closes the name.
    std::memcpy(record->data() + 4, node->GetName().data(), std::min<size_t>(node->GetName().size(), kNameField - 1));
    // The number goes to offset 4 + 32 = 36 and the state to 40; what follows stays zero. The
    // record is shared because this may run after the method has returned, and the reply, held by
    // reference, must live until then.
    const auto answer = [record, &reply, done](const KnownState& state, uint32_t result) {
        (*record)[4 + kNameField + 4] = state.state;
        WriteU32(record->data() + 4 + kNameField, state.number);
        if (!reply.AddTail(record->data(), uint32_t(record->size())))
            return done(kErrOutOfMemory);
        zebutil::LogMsgLn("F_GetDevState return");
        done(result);
    };
    KorDevice* device = node->GetDevice();
    // A device the running transfer has lost is not asked: its state stays 0
    // and the failure is the answer, as soon as its run has reported it. A
    // run of an earlier transfer (a stop's cancel) is no failure of this one.
    const uint32_t lost = device && master->IsTransferRunning() ? master->ReportedTransferFailure(id) : 0;
    if (lost != 0) {
        zebutil::LogMsgLn("Device %u lost by the data transfer: 0x%X", id, lost);
        return answer(KnownState{}, lost);
    }
    if (!device)
        return answer(KnownState{}, 0);
    // Another exchange talks to it now (a request's, a run of the transfer,
    // a command of the user's), or the user replaces its connection: what
    // the last exchange read, else busy. A command of the user's may change
    // the recording: what was read before it is not answered.
    if (node->InUse() || device->ExchangeRunning()) {
        const CConnectionCfg* line = device->GetConnectionCfg();
        // An exchange without a mark on the node and without a transfer on its line is taken for a
        // command of the user's. No connection settings count as no transfer.
        if (!node->InUse() && !(line && line->TransferRunning()))
            m_known.erase(id);
        const auto known = m_known.find(id);
        if (known == m_known.end())
            return done(node->InUse() ? Busy(*node) : kDeviceExchangeRuns);
        return answer(known->second, 0);
    }
    // The work fills this and the end reads it, so both share it.
    auto read = std::make_shared<KnownState>();
    auto handed = std::make_shared<korqdev::HandedCommand>(*device, cmdIdentification);
    Exchange(
        *node, handed,
        [command = m_command, handed, read] {
            // States 0-4 as 1-5, any other as 1; 0 when the status cannot be had.
            if (const auto state = LastMeasState([&](KorQStatus** status) { return handed->GetLastStatus(status); }))
                read->state = *state >= msUnknown && *state <= msStopped ? uint8_t(*state + 1) : 1;
            return ReadIdentNumber(command, *handed, read->number);
        },
        [this, id, read, answer](uint32_t result) {
            // Just a successful read replaces the known state. Until then an older entry stays,
            // and a second state request during this exchange is answered from it. After a failure
            // the reply still carries the state that was read.
            if (result == 0) m_known[id] = *read;
            answer(*read, result);
        },
        [this, id, done](uint32_t gone) {
            m_known.erase(id);  // a device that comes with this id later starts afresh
            done(gone);
        });
}

void DeviceHandlers::StartIfNotStarted(NvDevice& node, RequestDone done)
{
    if (node.InUse())
        return done(Busy(node));
    m_known.erase(node.GetId());
    auto handed = std::make_shared<korqdev::HandedCommand>(*node.GetDevice(), cmdStartMeasuring);
    Exchange(
        node, handed,
        [command = m_command, handed] {
            // The state is read inside the exchange, directly before the decision. Without a
            // status, or in any state but msNotStarted, nothing is sent and the result is 0.
            const auto state = LastMeasState([&](KorQStatus** status) { return handed->GetLastStatus(status); });
            return state == msNotStarted ? command(*handed, nullptr) : 0u;
        },
        done, done);
}

void DeviceHandlers::F_DevRestart(CGlbMem& request, CGlbMem&, RequestDone done)
{
    zebutil::LogMsgLn("F_DevRestart");
    uint32_t result = 0;
    NvDevice* device = FindDevice(request, kErrWrongState, result);
    if (!device)
        return done(result);
    Run(*device, cmdRestart, nullptr, std::move(done));
}

uint32_t DeviceHandlers::F_QueryDevCmd(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_QueryDevCmd");
    uint32_t result = 0;
    NvDevice* node = FindDevice(request, kNoDeviceWithId, result);
    if (!node)
        return result;
    // Asked without an exchange, so a device in use is answered too.
    const bool can = node->GetDevice()->CanExecuteCommand(CommCmdTp(ReadU32(request.GetPtr() + 4)));
    if (!AppendU32(reply, ReadU32(request.GetPtr())) || !AppendU16(reply, can ? 1 : 0))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("F_QueryDevCmd return");
    return 0;
}

void DeviceHandlers::F_ExecDevCmd(CGlbMem& request, CGlbMem& reply, RequestDone done)
{
    zebutil::LogMsgLn("F_ExecDevCmd");
    uint32_t result = 0;
    NvDevice* device = FindDevice(request, kNoDeviceWithId, result);
    if (!device)
        return done(result);
    constexpr uint32_t kHead = 12;  // id, command, n (not checked against the bytes)
    const uint32_t id = ReadU32(request.GetPtr());
    const auto code = CommCmdTp(ReadU32(request.GetPtr() + 4));
    auto text = std::make_shared<CGlbMem>();
    // The length must be at least the 12 registered bytes, or the difference would wrap; a request
    // of 20 bytes gives 8 bytes of text.
    if (!text->AddTail(request.GetPtr() + kHead, request.GetSize() - kHead))
        return done(kErrOutOfMemory);
    Run(
        *device, code, text,
        [id, text, &reply, done](uint32_t commandResult) {
            // The reply sends the block as the command left it. The command's own result is part
            // of the data, so the request succeeds with 0 even when the command failed; refusals
            // go straight to "done" without a record.
            if (!AppendU32(reply, id) || !AppendU32(reply, commandResult) || !AppendU32(reply, text->GetSize()) ||
                !reply.AddTail(text.get()))
                return done(kErrOutOfMemory);
            zebutil::LogMsgLn("F_ExecDevCmd return");
            done(0);
        },
        done);
}

// The lengths cover what each handler reads at fixed places, such as 6 for an id and a 16-bit
// word. Deferred handlers get a callback and may answer after returning. All are bound to this
// object, which must outlive their use by the dispatcher.
void DeviceHandlers::Register(RequestDispatcher& dispatcher)
{
    using namespace std::placeholders;
    dispatcher.Register(511, 0, std::bind(&DeviceHandlers::F_GetDevices, this, _1, _2));
    dispatcher.Register(512, 4, std::bind(&DeviceHandlers::F_GetDevChannels, this, _1, _2));
    dispatcher.RegisterDeferred(513, 14, std::bind(&DeviceHandlers::F_StartDevMeasurement, this, _1, _2, _3));
    dispatcher.RegisterDeferred(514, 6, std::bind(&DeviceHandlers::F_StopDevMeasurement, this, _1, _2, _3));
    dispatcher.RegisterDeferred(522, 4, std::bind(&DeviceHandlers::F_GetDevState, this, _1, _2, _3));
    dispatcher.RegisterDeferred(523, 4, std::bind(&DeviceHandlers::F_DevRestart, this, _1, _2, _3));
    dispatcher.Register(550, 8, std::bind(&DeviceHandlers::F_QueryDevCmd, this, _1, _2));
    dispatcher.RegisterDeferred(551, 12, std::bind(&DeviceHandlers::F_ExecDevCmd, this, _1, _2, _3));
}

}  // namespace remote
