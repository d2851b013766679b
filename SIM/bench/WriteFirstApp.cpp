/*
 * Shares an application over a raw line and answers its requests on one thread. The constructor
 * sends the share packet and starts Run only if that was written. Run collects bytes, cuts them
 * into parts, joins the parts into a request and writes the whole reply before it reads again. The
 * destructor sets the stop flag, which Run looks at between reads, and joins the thread.
 */
#include "SIM/bench/WriteFirstApp.h"

#include "COMM/redirector/RPCPacket.h"
#include "SIM/bench/RequestBytes.h"

#include <memory>
#include <string>

namespace sim {

namespace {

constexpr unsigned kAppConnectMs = 1000;
constexpr unsigned kStopLookMs = 200;  // how often the stop is looked at
constexpr unsigned kReplyWriteMs = 30000;
constexpr size_t kAppReadSize = 1 << 16;

// The length a part's head announces.
DWORD AnnouncedLength(const std::string& bytes)
{
    DWORD length = 0;
    // Four bytes from offset 2, lowest first: 00 12 7A 00 gives 0x007A1200, or 8000000. The cast
    // to BYTE keeps a char above 0x7F from being sign-extended.
    for (int k = 0; k < 4; ++k)
        length |= DWORD(BYTE(bytes[2 + k])) << (8 * k);
    return length;
}

}  // namespace

WriteFirstApp::WriteFirstApp(uint16_t port, int shareId) : m_line(port, kAppConnectMs)
{
    m_shared = m_line.Connected() && m_line.WriteAll(SharePacket(shareId, 0), kAppConnectMs);
    if (m_shared)
        m_thread = std::thread(&WriteFirstApp::Run, this);
}

WriteFirstApp::~WriteFirstApp()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void WriteFirstApp::Run()
{
    std::string buffer;
    auto assembly = std::make_unique<CRPCPacket>();
    while (!m_stop) {
        const std::string came = m_line.Take(kAppReadSize, kStopLookMs);
        if (came.empty()) {
            if (m_line.ClosedByServer())
                return;
            continue;
        }
        buffer += came;
        while (buffer.size() >= RPCPacketTp::kSize) {
            const size_t partSize = RPCPacketTp::kSize + size_t(AnnouncedLength(buffer));
            // A read can end in the middle of a part; what came so far stays in buffer until the
            // rest follows.
            if (buffer.size() < partSize)
                break;
            CRPCPacket part;
            if (!part.AddTail(buffer.data(), DWORD(partSize)))
                return;
            buffer.erase(0, partSize);
            bool complete = false;
            if (assembly->AddPacket(part, complete) != 0 || !complete)
                continue;
            if (assembly->GetType() == kRPCRequest && assembly->GetSize() >= CRPCPacket::kRequestHeadSize) {
                const char* data = reinterpret_cast<const char*>(assembly->GetPtr()) + CRPCPacket::kRequestHeadSize;
                const std::string reply = ReplyBytes(
                    assembly->GetRequestID(), std::string(data, assembly->GetSize() - CRPCPacket::kRequestHeadSize));
                // The whole reply before the next read: this program waits for its line.
                if (!m_line.WriteAll(reply, kReplyWriteMs))
                    return;
            }
            // A completed packet of another type is dropped here without a reply.
            assembly = std::make_unique<CRPCPacket>();
        }
    }
}

}  // namespace sim
