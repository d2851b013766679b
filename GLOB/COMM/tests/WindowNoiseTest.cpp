// A window job whose peer sends only noise (random bytes, a frame whose body
// never ends, PDUs of another job) never hears an acknowledgement: it sends
// its PDUs again and ends when their retries are used up, however long the
// noise goes on.
#include "AsyncJob.h"
#include "CommTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/protocols/DoranProtocol.h"
#include "COMM/protocols/KorvenRProtocol.h"
#include "COMM/protocols/ProtocolWaits.h"
#include "COMM/protocols/WindowResults.h"
#include "COMM/window/DoranConnection.h"
#include "COMM/window/KorvenRConnection.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/peer/WindowPeer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

using namespace comm;
using namespace commtest;

namespace {

constexpr DWORD kSerialIdleMs = 100;  // the serial port's MaxIdleTime
constexpr DWORD kPduDeadlineMs = 300;
constexpr DWORD kTries = 3;           // a PDU and its two retries
constexpr DWORD kNoiseSlackMs = 1500;      // what a loaded two-core machine may add

// Lowers both protocols' wait for their peer for one test.
class ShortPduDeadlines {
public:
    ShortPduDeadlines() : m_doran(ProtocolWaits().pduDeadlineMs), m_korvenR(ProtocolWaits().korvenRPduDeadlineMs)
    {
        ProtocolWaits().pduDeadlineMs = kPduDeadlineMs;
        ProtocolWaits().korvenRPduDeadlineMs = kPduDeadlineMs;
    }
    ~ShortPduDeadlines()
    {
        ProtocolWaits().pduDeadlineMs = m_doran;
        ProtocolWaits().korvenRPduDeadlineMs = m_korvenR;
    }

private:
    DWORD m_doran, m_korvenR;
};

std::string RandomBytes(size_t n)
{
    std::mt19937 random(4711);
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char(random() & 0xFF);
    return s;
}

// A PDU framed for a line with CRC.
std::string DoranFrame(int type, unsigned job, int ack, int number, const std::string& data)
{
    char head[31];
    std::snprintf(head, sizeof head, "%02X%04X%04X%04X%08zX%08zX", type, job, ack, number, data.size(), data.size());
    const std::string payload = std::string(head) + data;
    const unsigned crc = sim::WindowCrc(payload, 0, payload.size());
    std::string check;
    for (int nibble = 0; nibble < 4; ++nibble)
        check += "0123456789ABCDEF"[(crc >> (4 * nibble)) & 0xF];
    return "\x02" + payload + check + "\x03";
}

// A data concentrator request: an 8-byte head and a body (one PDU of 56 bytes).
std::string DoranRequest() { return std::string("\x11\x22\x00\x00\x55\x66\x77\x88", 8) + "body"; }

// A KorvenR request: the 24-byte descriptor with the data's size, then the data.
std::string KorvenRRequest()
{
    std::string d(24, '\0');
    d[4] = 4;
    return d + "data";
}

struct Case {
    const char* name;
    bool korvenR;
    std::string first;
    std::string piece;  // every 50 ms
};

}  // namespace

TEST(WindowNoise, JobEndsWhenItsPduRetriesAreUsedUp)
{
    const std::string doranBody = "\x02" "020001000000010000100000007D00";  // 32000 data characters announced
    const std::string korvenRBody = std::string("\x02\x00\x00\x00\x02\x00\x01\x00\x00\x00\x00\x00\xD0\x07", 14);
    const Case cases[] = {
        {"random bytes, data concentrator", false, "", RandomBytes(64)},
        {"random bytes, KorvenR", true, "", RandomBytes(64)},
        {"endless frame body, data concentrator", false, doranBody, "0123"},
        {"endless frame body, KorvenR", true, korvenRBody, "body"},
    };
    ShortPduDeadlines deadlines;
    const DWORD bound = kTries * (kSerialIdleMs + kPduDeadlineMs) + kNoiseSlackMs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySerialPort line;
        CSysSerialPort& port = line.port;
        CSlWConnection* conn = c.korvenR ? static_cast<CSlWConnection*>(new CKorvenRConnection)
                                         : static_cast<CSlWConnection*>(new CDoranConnection);
        const DWORD protocol = c.korvenR ? DWORD(CKorvenRProtocol::kId) : DWORD(CDoranProtocol::kId);
        ASSERT_EQ(conn->Init(&port, protocol, 1, 0), kOk);
        port.AddConn(conn);
        NoisyPeer noise(line.pty.Master(), c.first, c.piece);
        AsyncJob job;
        const DWORD start = Millis();
        ASSERT_EQ(job.Start(conn, c.korvenR ? KorvenRRequest() : DoranRequest(), 1000), kOk);
        const bool ended = job.Ended(bound);
        EXPECT_TRUE(ended) << "still running after " << bound << " ms";
        if (ended) {
            EXPECT_EQ(job.res.m_EndResult, kPduRetriesExhausted);
            EXPECT_GE(Millis() - start, kTries * kPduDeadlineMs);
        } else {
            job.res.CancelJob();
            EXPECT_TRUE(job.Ended(10000));
        }
        conn->Destroy();
        port.Close();
    }
}

TEST(WindowNoise, PdusOfAnotherJobDoNotKeepTheReplysWaitOpen)
{
    ShortPduDeadlines deadlines;
    PtySerialPort line;
    CSysSerialPort& port = line.port;
    auto* conn = new CDoranConnection;
    ASSERT_EQ(conn->Init(&port, DWORD(CDoranProtocol::kId), 1, 0), kOk);
    port.AddConn(conn);
    const DWORD timeout = 1000;
    AsyncJob job;
    const DWORD start = Millis();
    ASSERT_EQ(job.Start(conn, DoranRequest(), timeout), kOk);
    const std::string request = Peer(line.pty.Master()).Read(56);
    ASSERT_EQ(request.size(), 56u);
    const unsigned jobId = unsigned(std::stoul(request.substr(3, 4), nullptr, 16));
    {
        // The request is acknowledged; then only another job's data segments come.
        NoisyPeer noise(line.pty.Master(), DoranFrame(1, jobId, 1, 2, ""), DoranFrame(2, jobId ^ 0x4000, 0, 1, "data"));
        const DWORD bound = timeout + kSerialIdleMs + kNoiseSlackMs;
        const bool ended = job.Ended(bound);
        EXPECT_TRUE(ended) << "still waiting after " << bound << " ms";
        if (ended) {
            EXPECT_EQ(job.res.m_EndResult, kReplyTimeout);
            EXPECT_GE(Millis() - start, timeout);
        } else {
            job.res.CancelJob();
            EXPECT_TRUE(job.Ended(10000));
        }
    }
    conn->Destroy();
    port.Close();
}
