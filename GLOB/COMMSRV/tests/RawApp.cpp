/*
 * Plays an application on a raw line: the constructor announces the target and waits for a
 * keep-alive's reply, then one thread echoes requests until the destructor stops it. The
 * constructor uses the line before that thread starts and Serve alone uses it afterwards, so it
 * needs no lock. The flags and counts the thread shares with the test are atomic.
 */
#include "RawApp.h"

#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RedirPort.h"
#include "PLATFORM/testing/TimeScale.h"

#include <chrono>

namespace srvtest {

namespace {

constexpr WORD kShareCheckId = 1;

}  // namespace

RawApp::RawApp(int target, int buffers, Answers answers, int afterMs)
    : m_line(CRedirPort::RedirServiceID(), buffers, buffers), m_answers(answers), m_afterMs(afterMs)
{
    // Both packets go out in one write, so the keep-alive's reply comes from a server that has
    // read past the share. When a step fails, no thread starts.
    if (!m_line.Connected() || !m_line.WriteAll(RawCall::SharePacket(target) + RawCall::KeepAlivePacket(kShareCheckId),
                                                plat::testing::ScaledMs(5000)))
        return;
    const std::optional<RawCall::Packet> reply = m_line.NextPacket(plat::testing::ScaledMs(5000));
    m_shared = reply && reply->type == kRPCReply && reply->id == kShareCheckId;
    if (m_shared)
        m_thread = std::thread([this] { Serve(); });
}

RawApp::~RawApp()
{
    // Set before the join, as Serve looks at it between requests and between naps.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void RawApp::Serve()
{
    constexpr int kLookMs = 50;
    const int lineMs = plat::testing::ScaledMs(60000);
    while (!m_stop && !m_failed) {
        if (!m_line.Readable(kLookMs))
            continue;
        // Bytes are already there, so the long limit is for a packet that comes slowly.
        const std::optional<RawCall::Packet> packet = m_line.NextPacket(lineMs);
        m_failed = !packet;
        if (!packet || packet->type != kRPCRequest)
            continue;
        ++m_taken;
        if (m_answers == Answers::None)
            continue;
        // In naps, so that the end of the test does not wait for it.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_afterMs);
        while (!m_stop && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        if (!m_line.WriteAll(RawCall::ReplyPacket(packet->id, 0, packet->data), lineMs))
            m_failed = true;
        ++m_answered;
    }
}

}  // namespace srvtest
