/*
 * Packs a device job or its reply into one contiguous buffer and takes it apart again, with all
 * numbers in the head little-endian. The marshal functions map the optional file, check the total
 * against the packet limit and hand the buffer over only once it is complete. The unmarshal
 * functions first check that the sizes in the head add up to the buffer's size, because those
 * sizes then serve as offsets. They write file content to disk before they cut the buffer down to
 * the data.
 */
#include "COMM/redirector/RPCMarshal.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RedirResults.h"
#include "WVS/memory/GlbMem.h"
#include "WVS/mmfile/MMFile.h"

#include <cstring>
#include <new>

using namespace comm;

namespace redir {

namespace {

// Goes into the first byte of both heads; the unmarshal functions refuse a body with another
// value.
constexpr BYTE kVersion = 0;

// Byte access without trusting the buffer: the callers checked the size.
DWORD Get32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Get16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
// The low half comes first, matching Put64.
uint64_t Get64(const BYTE* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }

void Put32(BYTE* p, DWORD v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = BYTE(v >> (8 * k));
}
void Put16(BYTE* p, WORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
void Put64(BYTE* p, uint64_t v)
{
    Put32(p, DWORD(v));
    Put32(p + 4, DWORD(v >> 32));
}

// A file to carry, mapped for reading while it is appended.
class CarriedFile {
public:
    // An empty file is not mapped, since a mapping of length zero cannot be made: it keeps a null
    // view and length 0 and still counts as opened. A view shorter than the file is a failure,
    // because AppendFile reads Length() bytes from it.
    DWORD Open(const char* path)
    {
        if (!m_File.Open(path, CFile::modeRead))
            return kFileOpenFailed;
        m_Length = m_File.GetLength();
        if (m_Length != 0) {
            unsigned mapped = 0;
            m_File.MapIt(FILE_MAP_READ, m_View, &mapped);
            if (m_View == nullptr || mapped != m_Length)
                return kFileMapFailed;
        }
        return kOk;
    }
    ~CarriedFile()
    {
        if (m_View)
            m_File.UnMapIt();
    }
    const void* View() const { return m_View; }
    DWORD Length() const { return m_Length; }

private:
    CMMFile m_File;
    void* m_View = nullptr;
    DWORD m_Length = 0;
};

// Writes received content to a new "PQ_" temporary file.
DWORD WriteTempFile(const BYTE* content, DWORD length, std::string& path)
{
    CMMFile file;
    if (!file.CreateTempFile("PQ_"))
        return kTempFileNotCreated;
    path = file.GetFilePath();
    // Close stands inside the try as well, so an error that shows only on closing is also reported
    // as kTempFileNotWritten.
    try {
        if (length != 0)
            file.Write(content, length);
        file.Close();
    } catch (...) {
        return kTempFileNotWritten;
    }
    return kOk;
}

// head, the data already in out, content, name with its zero.
DWORD AppendFile(CGlbMem& out, const CarriedFile& file, const char* name, DWORD nameLength)
{
    if (!out.AddTail(file.Length(), file.View()) || !out.AddTail(nameLength, name))
        return kOutOfMemory;
    return kOk;
}

// Takes 64 bits so that the callers' sums cannot wrap. In 32 bits a head of 28 plus a length of
// 0xFFFFFFF0 would come out as 12 and pass.
bool Fits(uint64_t size) { return size <= CRPCPacket::kMaxPacketSize; }

}  // namespace

// out is emptied first and set only at the end, so it stays null on every failure. A null or empty
// fileName means a job without a file.
DWORD MarshalReq(const void* data, DWORD length, const char* fileName, const CommResTp& res, DWORD timeout,
                 std::unique_ptr<CGlbMem>& out)
{
    out.reset();
    CarriedFile file;
    const bool withFile = fileName != nullptr && *fileName != 0;
    // Counts the terminating zero, so "a.txt" gives 6. A length of 0 tells the receiver that there
    // is no file, which lets an empty file still travel: content length 0, name length above 0.
    DWORD nameLength = withFile ? DWORD(std::strlen(fileName) + 1) : 0;
    if (withFile) {
        DWORD result = file.Open(fileName);
        if (result != kOk)
            return result;
    }
    if (!Fits(uint64_t(kReqHeadSize) + length + file.Length() + nameLength))
        return kOutOfMemory;
    std::unique_ptr<CGlbMem> buffer(new (std::nothrow) CGlbMem);
    if (!buffer || !buffer->AddTail(kReqHeadSize, nullptr) || !buffer->AddTail(length, data))
        return kOutOfMemory;
    BYTE* head = buffer->GetPtr();
    head[0] = kVersion;
    Put32(head + 4, length);
    Put64(head + 8, res.m_Value);
    Put32(head + 16, timeout);
    Put32(head + 20, file.Length());
    Put32(head + 24, nameLength);
    // Comes after the head is filled in, because appending may move the block that head points
    // into.
    if (withFile && AppendFile(*buffer, file, fileName, nameLength) != kOk)
        return kOutOfMemory;
    out = std::move(buffer);
    return kOk;
}

// On success data points into buffer, so it holds only as long as the buffer lives and is not
// resized. res and timeout are written only after the checks and the file have succeeded.
DWORD UnmarshalReq(CGlbMem& buffer, BYTE*& data, DWORD& length, std::string& fileName, CommResTp& res,
                   DWORD& timeout, BYTE& flags)
{
    data = nullptr;
    length = 0;
    fileName.clear();
    const uint64_t size = buffer.GetSize();
    if (size < kReqHeadSize)
        return kInvalidArgument;
    const BYTE* head = buffer.GetPtr();
    const DWORD dataLength = Get32(head + 4);
    const DWORD contentLength = Get32(head + 20);
    const DWORD nameLength = Get32(head + 24);
    // The sum must match exactly and is formed in 64 bits. With 10 bytes of data, 100 of content
    // and a name of 6, only a buffer of 144 bytes passes.
    if (size != uint64_t(kReqHeadSize) + dataLength + contentLength + nameLength)
        return kInvalidArgument;
    if (head[0] != kVersion)
        return kRedirBadVersion;
    flags = head[1];
    if (nameLength != 0) {
        // The name length alone decides whether there is a file. Its content starts right behind
        // the data and must be saved before SetSize cuts it off.
        DWORD result = WriteTempFile(head + kReqHeadSize + dataLength, contentLength, fileName);
        if (result != kOk)
            return result;
    }
    res.m_Value = Get64(head + 8);
    timeout = Get32(head + 16);
    buffer.SetSize(kReqHeadSize + dataLength);
    if (dataLength == 0) {
        buffer.SetSize(0);
        return kOk;
    }
    // The pointer is fetched anew, as head was taken before the buffer was resized.
    data = buffer.GetPtr() + kReqHeadSize;
    length = dataLength;
    return kOk;
}

// The record's text is the path of the file to send; an empty text sends none.
DWORD MarshalReply(CommResTp& res, std::unique_ptr<CGlbMem>& out)
{
    out.reset();
    CarriedFile file;
    const std::string name = res.m_Text;
    const bool withFile = !name.empty();
    const DWORD nameLength = withFile ? DWORD(name.size() + 1) : 0;
    if (withFile) {
        DWORD result = file.Open(name.c_str());
        if (result != kOk)
            return result;
    }
    const DWORD replyLength = res.m_Reply.GetSize();
    if (!Fits(uint64_t(kReplyHeadSize) + replyLength + file.Length() + nameLength))
        return kOutOfMemory;
    std::unique_ptr<CGlbMem> buffer(new (std::nothrow) CGlbMem);
    if (!buffer)
        return kOutOfMemory;
    // The file and the total size are checked before this, so a file that cannot be opened leaves
    // the reply in the record. replyLength has to be read before the move too.
    buffer->Move(res.m_Reply);
    if (!buffer->InsertHead(kReplyHeadSize, nullptr))
        return kOutOfMemory;
    BYTE* head = buffer->GetPtr();
    head[0] = kVersion;
    Put16(head + 4, res.m_Word1);
    Put16(head + 6, res.m_Word2);
    Put64(head + 8, res.m_Value);
    Put32(head + 16, res.m_EndResult);
    Put32(head + 20, replyLength);
    Put32(head + 24, file.Length());
    Put32(head + 28, nameLength);
    if (withFile && AppendFile(*buffer, file, name.c_str(), nameLength) != kOk)
        return kOutOfMemory;
    out = std::move(buffer);
    return kOk;
}

// Reply and text are cleared first and filled only on success, so after a failure both are empty
// while the words, value and end result keep their old contents.
DWORD UnmarshalReply(CGlbMem& buffer, CommResTp& res)
{
    res.m_Reply.SetSize(0);
    res.m_Text.clear();
    const uint64_t size = buffer.GetSize();
    if (size < kReplyHeadSize)
        return kInvalidArgument;
    const BYTE* head = buffer.GetPtr();
    const DWORD replyLength = Get32(head + 20);
    const DWORD contentLength = Get32(head + 24);
    const DWORD nameLength = Get32(head + 28);
    if (size != uint64_t(kReplyHeadSize) + replyLength + contentLength + nameLength)
        return kInvalidArgument;
    if (head[0] != kVersion)
        return kRedirBadVersion;
    if (nameLength != 0) {
        std::string path;
        DWORD result = WriteTempFile(head + kReplyHeadSize + replyLength, contentLength, path);
        if (result != kOk)
            return result;
        res.m_Text = path;
    }
    // These fields are read through head, so they must be taken before the buffer is cut and its
    // head deleted.
    res.m_Word1 = Get16(head + 4);
    res.m_Word2 = Get16(head + 6);
    res.m_Value = Get64(head + 8);
    res.m_EndResult = Get32(head + 16);
    buffer.SetSize(kReplyHeadSize + replyLength);
    buffer.DeleteHead(kReplyHeadSize);
    res.m_Reply.Move(buffer);
    return kOk;
}

}  // namespace redir
