#include "KORPROJECT/remote/ui/ExchangeBesideTheLoop.h"

#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/ui/GuiHandOver.h"
#include "Lib/connection/KorQDevConnection.h"
#include "PLATFORM/sync/Event.h"
#include "WVS/log/Log.h"

#include <chrono>
#include <exception>
#include <thread>
#include <vector>

namespace remote {

struct ExchangesBesideTheLoop::Exchange {
    CKorQDevConnection* connection = nullptr;  // the device's, made before the thread starts
    ExchangeDone then;
    CEvent ended{false, true};
    uint32_t result = 0;  // the thread's until `ended`
    std::thread thread;
};

ExchangesBesideTheLoop::ExchangesBesideTheLoop(GuiHandOver& handOver) : m_handOver(handOver) {}

ExchangesBesideTheLoop::~ExchangesBesideTheLoop() { Stop(); }

DeviceExchangeRunner ExchangesBesideTheLoop::Runner()
{
    return [this](KorDevice& device, DeviceExchange work, ExchangeDone then) {
        Start(device, std::move(work), std::move(then));
    };
}

void ExchangesBesideTheLoop::Start(KorDevice& device, DeviceExchange work, ExchangeDone then)
{
    if (m_stopped)
        return then(kProgramBusy);
    const uint64_t id = ++m_lastId;
    auto exchange = std::make_unique<Exchange>();
    // Made here: the thread never makes what a stop cancels.
    exchange->connection = device.GetConnection();
    exchange->then = std::move(then);
    Exchange& running = *exchange;
    m_running.emplace(id, std::move(exchange));
    running.thread = std::thread([this, id, &running, work = std::move(work)] {
        try {
            running.result = work();
        } catch (const std::exception& error) {
            // Not beyond this thread: that would end the program.
            zebutil::LogErr("Device exchange for a remote request: %s", error.what());
            running.result = kErrWrongState;
        }
        running.ended.SetEvent();
        m_handOver.Post([this, id] { Finish(id); });
    });
}

void ExchangesBesideTheLoop::Finish(uint64_t id)
{
    const auto found = m_running.find(id);
    if (found == m_running.end())
        return;  // a stop answered it already
    std::unique_ptr<Exchange> exchange = std::move(found->second);
    m_running.erase(found);
    exchange->thread.join();
    exchange->then(exchange->result);
}

void ExchangesBesideTheLoop::Stop(uint32_t ms)
{
    m_stopped = true;
    if (m_running.empty())
        return;
    zebutil::LogMsgLn("%u device exchanges of remote requests cancelled: the program ends.",
                      unsigned(m_running.size()));
    for (auto& [id, exchange] : m_running)
        if (exchange->connection) exchange->connection->CancelForEnd();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto& [id, exchange] : m_running) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        exchange->ended.Wait(uint32_t(std::max<int64_t>(0, left.count())));
    }
    // The ended ones answer with their results.
    m_handOver.ServePending();
    std::vector<std::unique_ptr<Exchange>> late;
    for (auto& [id, exchange] : m_running) {
        zebutil::LogMsgLn("A device exchange did not end within %u ms of its cancel.", unsigned(ms));
        exchange->then(kProgramBusy);
        late.push_back(std::move(exchange));
    }
    m_running.clear();
    // Its device goes with the program: the thread ends before that.
    for (const auto& exchange : late)
        exchange->thread.join();
    m_handOver.ServePending();
}

}  // namespace remote
