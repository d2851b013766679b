#pragma once

#include "KORPROJECT/remote/DeviceHandlers.h"

#include <QTimer>

#include <deque>

namespace remote {

class IdleRule;

// Gives the ends of remote callers' device exchanges their chances to change
// their device: at once where they come, and while one is not done, again
// whenever the program's own loop is idle, so that no end changes a device
// inside the wait of a job, a dialog or a menu. A stop gives up what waits.
// GUI thread only.
class ExchangeEnds {
public:
    // How often an end that waits is offered its chance again.
    static constexpr int kRetryMs = 100;

    explicit ExchangeEnds(const IdleRule& idle);
    ~ExchangeEnds();
    ExchangeEnds(const ExchangeEnds&) = delete;
    ExchangeEnds& operator=(const ExchangeEnds&) = delete;

    ExchangeEndRunner Runner();
    // The program ends: what waits is given up now, and so is every later end.
    void Stop();
    // The end did not come: ends change their devices again.
    void Resume() { m_stopped = false; }

private:
    void Offer(ExchangeEnd end);
    void Retry();
    EndChance Now() const;

    const IdleRule& m_idle;
    bool m_stopped = false;
    std::deque<ExchangeEnd> m_waiting;
    QTimer m_retry;
};

}  // namespace remote
