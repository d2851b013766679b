// Routines of the configuration strings and the redirector's frames and bodies.
#include "COMM/config/PropertyMap.h"
#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RPCMarshal.h"
#include "COMM/redirector/RedirProtocol.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/selftest/CommTestRoutines.h"
#include "PLATFORM/files/TempFile.h"
#include "PLATFORM/net/Socket.h"
#include "WVS/memory/GlbMem.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace commselftest {

namespace {

constexpr DWORD kJobTimeoutMs = 5000;

// Joins name and config, then takes the joined string apart again, so each call drives both
// directions of the format with the same data.
void MergeAndSplit(const char* name, const char* config)
{
    std::string merged;
    MergePortAndConfig(name, config, merged);
    std::string splitName;
    std::string splitConfig;
    ParsePortAndConfig(merged.c_str(), splitName, splitConfig);
}

// A new temporary file "PQ_..." holding bytes; empty when none was made.
std::string TempFileWith(const std::string& bytes)
{
    std::string path;
    const int fd = plat::CreateTempFile("PQ_", path);
    if (fd < 0)
        return {};
    // The descriptor is closed first, so that the stream below, which opens the file by its path,
    // is the one writer.
    plat::net::Close(fd, false);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// With an error_code the removal does not throw, so a file that is already gone or an empty path
// does no harm.
void Remove(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

void SimpleTest()
{
    MergeAndSplit("Serial", "PortID = Com1");
    // Here the config itself holds an equals sign, blanks and an unpaired parenthesis, characters
    // that the joined format has to cope with.
    MergeAndSplit("Serial", "1 = 2 ) () Test");
}

void RedirTests()
{
    CPort* made = nullptr;
    if (Failed(CPort::CreateAndInitPort("Serial", "PortID=Com1,  Baudrate=19200, ASCIIConversionNeeded = 1", made)))
        return;
    // The raw pointer gets an owner at once, so each early return below frees the port. It is
    // declared before protocol, which is therefore destroyed first and does not outlive the port
    // it was given.
    std::unique_ptr<CPort> port(made);
    CRedirProtocol protocol(port.get());

    // 2 + 4 + 256: two bytes left at zero, a DWORD count at offset 2, and the data from offset 6.
    constexpr DWORD kPayload = 262;
    std::vector<BYTE> payload(kPayload);
    const DWORD count = 256;
    // Offset 2 is not aligned for a DWORD, hence memcpy instead of a store through a cast pointer.
    std::memcpy(&payload[2], &count, sizeof count);
    for (int i = 0; i < 256; ++i)
        payload[6 + i] = BYTE(i);

    BYTE frame[2000];
    DWORD written = 0;
    uint64_t head = 0;
    if (Failed(protocol.CreateTg(0, payload.data(), kPayload, frame, sizeof frame, written, &head)))
        return;
    // The check may unpack a packed frame in place: the receiver gets a copy.
    CGlbMem received;
    if (!received.AddTail(frame, written)) {
        Failed(comm::kOutOfMemory);
        return;
    }
    TgOrder order{};
    uint64_t checkedHead = 0;
    if (Failed(protocol.CheckBuffer(frame, written, order, &checkedHead)))
        return;
    bool complete = false;
    std::unique_ptr<CGlbMem> packet;
    Failed(protocol.ExtractPacket(received, complete, head, packet));
}

void RedirMarshallingTest()
{
    // The bodies cross the link through functions of their own; no connection is needed.
    const std::string requestFile = TempFileWith("abc");
    if (requestFile.empty()) {
        Failed(comm::kFileOpenFailed);
        return;
    }
    CommResTp res;
    std::unique_ptr<CGlbMem> request;
    // A failed marshalling skips this block, because the unpacking dereferences request.
    if (!Failed(redir::MarshalReq(nullptr, 0, requestFile.c_str(), res, kJobTimeoutMs, request))) {
        BYTE* data = nullptr;
        DWORD length = 0;
        std::string receivedFile;
        CommResTp unpacked;
        DWORD timeout = 0;
        BYTE flags = 0;
        Failed(redir::UnmarshalReq(*request, data, length, receivedFile, unpacked, timeout, flags));
        // The name stays empty when the unpacking made no file; Remove accepts that.
        Remove(receivedFile);
    }
    Remove(requestFile);

    // An empty file this time, where the request carried three bytes.
    const std::string replyFile = TempFileWith("");
    if (replyFile.empty()) {
        Failed(comm::kFileOpenFailed);
        return;
    }
    CommResTp done;
    // m_Text holds a file path here, and the unpacked m_Text is likewise removed as a file.
    done.m_Text = replyFile;
    std::unique_ptr<CGlbMem> reply;
    if (!Failed(redir::MarshalReply(done, reply))) {
        CommResTp unpacked;
        Failed(redir::UnmarshalReply(*reply, unpacked));
        Remove(unpacked.m_Text);
    }
    Remove(replyFile);
}

}  // namespace commselftest
