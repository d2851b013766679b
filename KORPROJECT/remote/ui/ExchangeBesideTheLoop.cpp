#include "KORPROJECT/remote/ui/ExchangeBesideTheLoop.h"

#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/ui/GuiHandOver.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/sync/Event.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace remote {

namespace {

// How often a stop cancels again while an exchange ends: a job the port has
// taken but not started yet cannot be cancelled at once.
constexpr uint32_t kCancelStepMs = 50;

}  // namespace

struct ExchangesBesideTheLoop::Exchange {
    KorDevice* device = nullptr;  // its connection made before the thread starts
    ExchangeDone then;
    CEvent ended{false, true};
    uint32_t result = 0;  // the thread's until `ended`
    std::thread thread;
    std::mutex lock;         // guards what follows
    bool givenUp = false;    // by a stop: the thread then touches nothing beyond this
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
    auto exchange = std::make_shared<Exchange>();
    // Made here: the thread never makes what a stop cancels.
    device.GetConnection();
    exchange->device = &device;
    exchange->then = std::move(then);
    m_running.emplace(id, exchange);
    try {
        exchange->thread = MakeThread(id, exchange, std::move(work));
    } catch (const std::system_error& error) {
        // Its end releases the device, as every end does.
        zebutil::LogErr("No thread for a device exchange: %s", error.what());
        m_running.erase(id);
        exchange->then(kErrOutOfMemory);
    }
}

std::thread ExchangesBesideTheLoop::MakeThread(uint64_t id, std::shared_ptr<Exchange> exchange, DeviceExchange work)
{
    return std::thread([this, id, running = std::move(exchange), work = std::move(work)] {
        try {
            running->result = work();
        } catch (const std::exception& error) {
            // Not beyond this thread: that would end the program.
            zebutil::LogErr("Device exchange for a remote request: %s", error.what());
            running->result = kErrWrongState;
        }
        std::lock_guard guard(running->lock);
        running->ended.SetEvent();
        if (!running->givenUp)
            m_handOver.Post([this, id] { Finish(id); });
    });
}

void ExchangesBesideTheLoop::Finish(uint64_t id)
{
    const auto found = m_running.find(id);
    if (found == m_running.end())
        return;  // a stop answered it already
    const std::shared_ptr<Exchange> exchange = std::move(found->second);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        Exchange* waiting = nullptr;
        for (auto& [id, exchange] : m_running) {
            if (exchange->ended.Wait(0) == WAIT_OBJECT_0)
                continue;
            exchange->device->CancelForEnd();
            waiting = exchange.get();
        }
        if (!waiting || std::chrono::steady_clock::now() >= deadline)
            break;
        waiting->ended.Wait(kCancelStepMs);
    }
    // The ended ones answer with their results.
    m_handOver.ServePending();
    std::vector<std::shared_ptr<Exchange>> late;
    // Taken out first: an answer may serve the hand-over, whose ends then find nothing.
    for (auto& [id, exchange] : std::exchange(m_running, {})) {
        if (exchange->ended.Wait(0) == WAIT_OBJECT_0) {
            // Ended before its end was handed over.
            exchange->thread.join();
            exchange->then(exchange->result);
            continue;
        }
        zebutil::LogMsgLn("A device exchange did not end within %u ms of its cancel.", unsigned(ms));
        exchange->then(kProgramBusy);
        late.push_back(std::move(exchange));
    }
    const auto givingUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGiveUpMs);
    for (const auto& exchange : late) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(givingUp - std::chrono::steady_clock::now()).count();
        if (exchange->ended.Wait(uint32_t(std::max<int64_t>(0, left))) == WAIT_OBJECT_0) {
            exchange->thread.join();  // past its work: it only returns
            continue;
        }
        std::lock_guard guard(exchange->lock);
        if (exchange->ended.Wait(0) == WAIT_OBJECT_0) {
            exchange->thread.join();
            continue;
        }
        zebutil::LogErr("A device exchange did not end within %u ms of its cancel: given up.",
                        unsigned(ms + kGiveUpMs));
        exchange->givenUp = true;
        exchange->thread.detach();
    }
    m_handOver.ServePending();
}

}  // namespace remote
