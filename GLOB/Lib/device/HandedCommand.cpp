#include "Lib/device/HandedCommand.h"

#include "Lib/commands/CongreteCommCmdInterface.h"
#include "Lib/commands/ParameterFile.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/files/File.h"
#include "WVS/log/Log.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace korqdev {

// The device as the command sees it on the exchange's thread: copies of what
// it reads, the connection made on the GUI thread, and the changes it makes,
// kept for the GUI thread.
class HandedCommand::Copy final : public CKorDeviceAccess {
public:
    using Change = std::function<void(KorDevice&)>;

    Copy(KorDevice& device, CommCmdTp command)
        : m_turn(device.TurnShare()),
          m_connection(device.GetConnection()),
          m_cfg(device.GetConnectionCfg()),
          m_password(device.GetPassword()),
          m_commType(device.GetCommType()),
          m_baudrate(device.GetBaudrate())
    {
        // Only the sends read a text of the device; made now, written out on the thread.
        if (command == cmdSendDevicePar)
            m_paramsMade = MadeText([&](CFile& file) { return device.MakeASCIIParams(file); }, m_params);
        if (command == cmdSendCommPar)
            m_commMade = MadeText([&](CFile& file) { return device.MakeCommParams(file); }, m_comm);
    }

    // None once the program ends: a thread that a stop gives up reaches
    // nothing of the device, which the document's end frees.
    CKorQDevConnection* GetConnection() override { return m_turn->WaitsEnded() ? nullptr : m_connection; }
    CConnectionCfg* GetConnectionCfg() override { return m_turn->WaitsEnded() ? nullptr : m_cfg; }
    // Only the user's bus address dialog runs commands from inside one, on the GUI thread.
    uint32_t ExecuteCommand(CommCmdTp, bool, CGlbMem*) override { return kNotSupported; }
    std::string GetPassword() override { return m_password; }
    uint32_t MakeASCIIParams(CFile& file) override { return Give(file, m_paramsMade, m_params); }
    uint32_t MakeCommParams(CFile& file) override { return Give(file, m_commMade, m_comm); }
    uint32_t ReadASCIIParams(CFile& file) override
    {
        return KeepText(file, [](KorDevice& device, CFile& text) { return device.ReadASCIIParams(text); });
    }
    uint32_t ReadCommParams(CFile& file) override
    {
        return KeepText(file, [](KorDevice& device, CFile& text) { return device.ReadCommParams(text); });
    }
    void DeleteChannelList() override
    {
        Keep([](KorDevice& device) { device.DeleteChannelList(); });
    }
    int GetCommType() override { return m_commType; }
    int GetBaudrate() override { return m_baudrate; }
    void FollowSentCommParams() override
    {
        Keep([](KorDevice& device) { device.FollowSentCommParams(); });
    }

    // A call of the command runs between these, on the exchange's thread.
    void Enter()
    {
        std::lock_guard lock(m_lock);
        ++m_calls;
    }
    void Leave()
    {
        std::lock_guard lock(m_lock);
        --m_calls;
    }
    bool HasChanges()
    {
        std::lock_guard lock(m_lock);
        return !m_changes.empty();
    }
    // The changes, once; none while a call runs, and none are kept after.
    std::vector<Change> Take(bool& dropped)
    {
        std::lock_guard lock(m_lock);
        dropped = m_calls > 0 && !m_changes.empty();
        m_taken = true;
        std::vector<Change> taken;
        if (m_calls == 0)
            taken.swap(m_changes);
        m_changes.clear();
        return taken;
    }

private:
    static uint32_t Give(CFile& file, uint32_t made, const std::string& text)
    {
        if (made != 0)
            return made;
        return WriteWhole(file, text) ? 0u : kParameterFileUnreadable;
    }
    uint32_t KeepText(CFile& file, uint32_t (*read)(KorDevice&, CFile&))
    {
        std::string text;
        if (!ReadWhole(file.GetFilePath(), text))
            return kParameterFileUnreadable;
        Keep([read, text = std::move(text)](KorDevice& device) {
            if (const uint32_t result = TakeText([&](CFile& file) { return read(device, file); }, text))
                zebutil::LogErr("A device took a received text with 0x%X.", unsigned(result));
        });
        return 0;
    }
    void Keep(Change change)
    {
        std::lock_guard lock(m_lock);
        if (!m_taken)
            m_changes.push_back(std::move(change));
    }

    const std::shared_ptr<DeviceTurn> m_turn;  // the device's
    CKorQDevConnection* const m_connection;
    CConnectionCfg* const m_cfg;
    const std::string m_password;
    const int m_commType;
    const int m_baudrate;
    std::string m_params, m_comm;
    uint32_t m_paramsMade = kNotSupported, m_commMade = kNotSupported;  // 0 once copied

    std::mutex m_lock;  // guards what follows
    int m_calls = 0;
    bool m_taken = false;
    std::vector<Change> m_changes;
};

HandedCommand::HandedCommand(KorDevice& device, CommCmdTp command)
    : m_command(command),
      m_origin(&device),
      m_turn(device.TurnShare()),
      m_copy(std::make_unique<Copy>(device, command))
{
    if (CCongreteCommCmdInterface* kind = device.GetCommCmdInterface())
        m_interface = std::make_unique<CCongreteCommCmdInterface>(m_copy.get(), kind->GetInterfaceType());
}

HandedCommand::~HandedCommand() = default;

template <class Call>
uint32_t HandedCommand::InTurn(const Call& call)
{
    if (!m_interface)
        return kNotSupported;
    const DeviceTurn::Scope turn(*m_turn);
    if (!turn.Got())
        return kJobRunning;
    struct Running {
        explicit Running(Copy& copy) : copy(copy) { copy.Enter(); }
        ~Running() { copy.Leave(); }
        Copy& copy;
    } running(*m_copy);
    return call();
}

uint32_t HandedCommand::Execute(CGlbMem* text)
{
    return InTurn([&] { return m_interface->ExecuteCommand(m_command, true, text); });
}

uint32_t HandedCommand::GetLastStatus(KorQStatus** status)
{
    return InTurn([&] { return m_interface->GetLastStatus(status); });
}

bool HandedCommand::HasChanges() { return m_copy->HasChanges(); }

bool HandedCommand::Apply(KorDevice& device)
{
    DeviceTurn& turn = device.Turn();
    // Held by this thread too: a command whose wait serves the windows runs here.
    if (turn.Held() || !turn.Take(0))
        return false;
    const struct Given {
        DeviceTurn& turn;
        ~Given() { turn.Give(); }
    } given{turn};
    bool dropped = false;
    for (const Copy::Change& change : m_copy->Take(dropped))
        change(device);
    if (dropped)
        zebutil::LogErr("Device command %u still ran: what it changed in the device is dropped.",
                        unsigned(m_command));
    return true;
}

}  // namespace korqdev
