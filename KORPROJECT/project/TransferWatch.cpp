#include "KORPROJECT/project/TransferWatch.h"

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "KORPROJECT/project/ProjectUi.h"
#include "Lib/device/KorDevice.h"
#include "VASKO32/update/RbUpdateReceiver.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"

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
    Listener(RbUpdateSender* sender, uint32_t id, std::string name, std::weak_ptr<Failures> failures)
        : RbUpdateReceiver(0), m_id(id), m_name(std::move(name)), m_failures(std::move(failures)), m_ui(GetProjectUi())
    {
        AttachTo(sender);
    }
    ~Listener() override { Detach(); }

    using RbUpdateReceiver::OnUpdateReceived;
    void OnUpdateReceived(int code) override
    {
        m_ui.Post([failures = m_failures, id = m_id, name = m_name, result = uint32_t(code)] {
            if (const std::shared_ptr<Failures> alive = failures.lock())
                alive->RunEnded(id, name, result);
        });
    }

private:
    const uint32_t m_id;
    const std::string m_name;
    const std::weak_ptr<Failures> m_failures;
    ProjectUi& m_ui;  // lives as long as the program's window
};

void TransferWatch::Failures::RunEnded(uint32_t id, const std::string& name, uint32_t result)
{
    if (result == 0) {
        if (failing.erase(id) && failing.empty())
            GetProjectUi().ShowStatusLine({});
        return;
    }
    failing[id] = result;
    const std::string line = FillIn(LoadString(kStrTransferFailed), {name, zebutil::GetErrText(result, zebutil::LangDefault)});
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
        if (KorDevice* device = node->GetDevice())
            m_listeners.push_back(
                std::make_unique<Listener>(device->GetStatusPublisher(), node->GetId(), node->GetName(), m_failures));
}

uint32_t TransferWatch::ReportedFailure(uint32_t id) const
{
    if (!m_failures) return 0;
    const auto found = m_failures->failing.find(id);
    return found == m_failures->failing.end() ? 0 : found->second;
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
