#include "KORPROJECT/project/TransferWatch.h"

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/ProjectResults.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "KORPROJECT/project/ProjectUi.h"
#include "Lib/device/KorDevice.h"
#include "VASKO32/update/RbUpdateReceiver.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"

#include <atomic>

namespace nvproject {
namespace {

// The text with each "%s" replaced by the next of the values.
std::string FillIn(std::string text, const std::vector<std::string>& values)
{
    size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

}  // namespace

// Hears one device's status publisher on the transfer thread and posts what
// it hears to the user-interface thread.
class TransferWatch::Listener : public RbUpdateReceiver {
public:
    Listener(NvDevice& node, std::weak_ptr<Failures> failures)
        : RbUpdateReceiver(0), m_node(node), m_id(node.GetId()), m_name(node.GetName()),
          m_failures(std::move(failures)), m_ui(GetProjectUi())
    {
        RbUpdateSender* sender = node.GetDevice()->GetStatusPublisher();
        AttachTo(sender);
    }
    ~Listener() override { Detach(); }

    using RbUpdateReceiver::OnUpdateReceived;
    void OnUpdateReceived(int code) override
    {
        const uint32_t result = uint32_t(code);
        m_lastRun = result;
        // Values the disk refused are told by the system's own words.
        std::string text = result == kMeasDataFileError ? m_node.GetStoreFailure() : std::string();
        if (text.empty() && result != 0)
            text = zebutil::GetErrText(result, zebutil::LangDefault);
        m_ui.Post([failures = m_failures, id = m_id, name = m_name, result, text = std::move(text)] {
            if (const std::shared_ptr<Failures> alive = failures.lock())
                alive->RunEnded(id, name, result, text);
        });
    }

    uint32_t Id() const { return m_id; }
    // How its last run of this transfer ended, as soon as it has: 0 before the first end.
    uint32_t LastRun() const { return m_lastRun; }

private:
    const NvDevice& m_node;  // outlives the watch: devices stay while a transfer runs
    const uint32_t m_id;
    const std::string m_name;
    const std::weak_ptr<Failures> m_failures;
    ProjectUi& m_ui;  // lives as long as the program's window
    std::atomic<uint32_t> m_lastRun{0};
};

void TransferWatch::Failures::RunEnded(uint32_t id, const std::string& name, uint32_t result,
                                       const std::string& text)
{
    if (result == 0) {
        if (failing.erase(id) && failing.empty())
            GetProjectUi().ShowStatusLine({});
        return;
    }
    failing[id] = result;
    const std::string line = FillIn(LoadString(kStrTransferFailed), {name, text});
    zebutil::LogErr("%s", line.c_str());
    GetProjectUi().ShowStatusLine(line);
}

TransferWatch::TransferWatch() = default;

TransferWatch::~TransferWatch() { Stop(); }

void TransferWatch::Watch(const std::vector<NvDevice*>& devices)
{
    Stop();
    m_failures = std::make_shared<Failures>();
    for (NvDevice* node : devices)
        if (node->GetDevice())
            m_listeners.push_back(std::make_unique<Listener>(*node, m_failures));
}

uint32_t TransferWatch::ReportedFailure(uint32_t id) const
{
    for (const auto& listener : m_listeners)
        if (listener->Id() == id) return listener->LastRun();
    return 0;
}

void TransferWatch::Stop()
{
    // Detached first: no report comes in while the failures go.
    m_listeners.clear();
    if (m_failures && !m_failures->failing.empty())
        GetProjectUi().ShowStatusLine({});
    m_failures.reset();
}

}  // namespace nvproject
