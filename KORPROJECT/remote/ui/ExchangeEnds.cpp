/*
 * Calls an exchange's end at once and queues it if it returns false; a timer then calls the queued
 * ends again while the program is idle, until they return true or a stop gives them up.
 */
#include "KORPROJECT/remote/ui/ExchangeEnds.h"

#include "KORPROJECT/remote/ui/IdleRule.h"

#include <utility>

namespace remote {

ExchangeEnds::ExchangeEnds(const IdleRule& idle) : m_idle(idle)
{
    m_retry.setInterval(kRetryMs);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { Retry(); });
}

ExchangeEnds::~ExchangeEnds() { Stop(); }

ExchangeEndRunner ExchangeEnds::Runner()
{
    return [this](ExchangeEnd end) { Offer(std::move(end)); };
}

EndChance ExchangeEnds::Now() const { return m_idle.IsIdle() ? EndChance::kMayChange : EndChance::kNotNow; }

void ExchangeEnds::Offer(ExchangeEnd end)
{
    if (m_stopped) {
        end(EndChance::kGiveUp);
        return;
    }
    if (end(Now())) return;
    m_waiting.push_back(std::move(end));
    // Restarts the interval if the timer already runs, so a newcomer also puts off the next try of
    // those waiting.
    m_retry.start();
}

void ExchangeEnds::Retry()
{
    if (m_stopped || !m_idle.IsIdle()) return;
    // Taken out first: an end answers its caller, which may bring the next one.
    std::deque<ExchangeEnd> offered = std::exchange(m_waiting, {});
    for (ExchangeEnd& end : offered)
        if (!end(Now())) m_waiting.push_back(std::move(end));
    if (m_waiting.empty()) m_retry.stop();
}

void ExchangeEnds::Stop()
{
    // Set before the ends run: one offered from inside them is then given up at once, not queued.
    m_stopped = true;
    m_retry.stop();
    for (ExchangeEnd& end : std::exchange(m_waiting, {}))
        end(EndChance::kGiveUp);
}

}  // namespace remote
