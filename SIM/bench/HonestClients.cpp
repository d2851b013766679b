/*
 * Connects a set of clients one after the other, then lets a thread for each connected one
 * alternate between an alive report and an echo until the stop event is set. Both outcomes go
 * through Count, which sorts them into done, excused or failed under one lock, so Done can take a
 * copy of the figures meanwhile.
 */
#include "SIM/bench/HonestClients.h"

#include "SIM/bench/CommServerProgram.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

using namespace std::chrono_literals;

constexpr DWORD kEchoTimeoutMs = 30000;  // as long as the library waits for the alive report
constexpr uint32_t kPauseMs = 100;
constexpr size_t kEchoBytes = 64;
constexpr size_t kFailuresShown = 5;

}  // namespace

HonestClients::HonestClients(int count, Excused excused) : m_excused(std::move(excused))
{
    for (int c = 0; c < count; ++c) {
        m_links.push_back(CommServerProgram::Link());
        if (m_links.back()->conn)
            ++m_connected;
    }
    // Set after the connects and before the threads start, since they read it without the lock.
    m_start = Clock::now();
    for (const auto& link : m_links) {
        if (link->conn)
            m_threads.emplace_back(&HonestClients::Ask, this, std::ref(*link->conn));
    }
}

HonestClients::~HonestClients()
{
    Stop();
}

void HonestClients::Stop()
{
    m_stop.SetEvent();
    for (auto& t : m_threads) {
        if (t.joinable())
            t.join();
    }
}

HonestClients::Figures HonestClients::Done() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    Figures figures = m_figures;
    if (!m_times.empty()) {
        std::vector<float> times = m_times;
        // With 200 times this is index 198, the second slowest; with one time it is index 0. The
        // copy is needed because nth_element reorders what it works on.
        const auto at = times.begin() + std::ptrdiff_t(times.size() * 99 / 100);
        std::nth_element(times.begin(), at, times.end());
        figures.p99Ms = *at;
    }
    return figures;
}

void HonestClients::Ask(CRedirConnection& conn)
{
    const std::string data(kEchoBytes, 'h');
    // The pause is also the stop check: a timeout means that nobody asked to stop.
    while (m_stop.Wait(kPauseMs) == WAIT_TIMEOUT) {
        Clock::time_point from = Clock::now();
        DWORD result = conn.RedirSrv_ReportAliveState();
        Count("alive report", result, from, Clock::now());
        if (m_stop.Wait(kPauseMs) != WAIT_TIMEOUT)
            return;
        from = Clock::now();
        result = AskEcho(conn, data, kEchoTimeoutMs);
        Count("echo request", result, from, Clock::now());
    }
}

void HonestClients::Count(const char* what, DWORD result, Clock::time_point from, Clock::time_point to)
{
    const double ms = std::chrono::duration<double, std::milli>(to - from).count();
    // Asked before the lock is taken, so that a slow callback does not hold up the other clients'
    // counts or Done.
    const bool excused = result != 0 && m_excused(from, to);
    std::lock_guard<std::mutex> guard(m_lock);
    m_figures.slowestMs = std::max(m_figures.slowestMs, ms);
    m_times.push_back(float(ms));
    if (result == 0) {
        ++m_figures.done;
        return;
    }
    if (excused) {
        ++m_figures.failedExcused;
        return;
    }
    ++m_figures.failed;
    if (m_figures.firstFailures.size() < kFailuresShown) {
        char line[160];
        std::snprintf(line, sizeof line, "%s at %.1f s: 0x%X after %.0f ms", what,
                      std::chrono::duration<double>(from - m_start).count(), unsigned(result), ms);
        m_figures.firstFailures.push_back(line);
    }
}

}  // namespace sim
