/*
 * Carries files to and from a recorder, one telegram and answer at a time. PrepareTransfer has to
 * come first: it keeps the settings and, given a source, converts its bytes and cuts them into
 * numbered groups of blocks. Transfer then holds the connection's lock while it either sends those
 * blocks or fetches a file. Telegrams in both directions pass through Exchange, which hands back
 * the answer and the answering address. Fetched bytes end up in a memory handle for the caller
 * and, if a store buffer was given, also in that shared buffer block by block.
 */
#include "Lib/transfer/KorvenFile.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/connection/MeasValMem.h"
#include "Lib/transfer/FileConversion.h"
#include "Lib/transfer/TransferProgress.h"
#include "PLATFORM/files/File.h"
#include "PLATFORM/files/FileException.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

using namespace korqdev;

namespace {

constexpr int kMinBlockSize = 255;
constexpr int kMaxBlockSize = 1024;
constexpr uint8_t kAnyAddress = 255;
// "xF", four characters, two digits of type, one marker and seven digits of length: 2 + 4 + 2 + 1
// + 7 = 16.
constexpr size_t kHeaderAnswerSize = 16;
constexpr size_t kBlockHeadSize = 12;  // "xD", length, group, block
const std::string kEndAnswer = "xE0000";
const std::string kAccepted = "a00000";
const std::string kAbort = "XA000200";
const std::string kEndOfSend = "XE0000";

std::string Digits(uint64_t value, int width)
{
    std::string text;
    FormatDigits(value, width, text);
    return text;
}

// Checks the length first, so a short answer is refused rather than read past its end. Callers
// rely on a true result before they pass the same characters to std::stoul, which would throw on
// text without digits.
bool AllDigits(const std::string& s, size_t from, size_t count)
{
    if (s.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

DWORD ReadAll(CFile& source, std::string& bytes)
{
    try {
        source.SeekToBegin();
        bytes.resize(source.GetLength());
        // Cuts the string to what was really read, which may be less than the length asked for.
        bytes.resize(source.Read(bytes.data(), unsigned(bytes.size())));
    } catch (const CFileException&) {
        return comm::kInternalError;
    }
    return comm::kOk;
}

}  // namespace

bool FiletransferSegments::Add(uint16_t block, const std::string& data)
{
    auto buffer = std::make_unique<CGlbMem>();
    if (!buffer->AddTail(data.data(), uint32_t(data.size())))
        return false;
    // The block enters the map only once it is filled, so a failed AddTail leaves no empty entry.
    // A number used before gets the new data.
    m_Blocks[block] = std::move(buffer);
    return true;
}

const CGlbMem* FiletransferSegments::Block(uint16_t block) const
{
    const auto found = m_Blocks.find(block);
    // The map keeps ownership; the pointer is good until the block is replaced or the groups are
    // cleared.
    return found == m_Blocks.end() ? nullptr : found->second.get();
}

const FiletransferSegments* KorvenFile::Group(uint16_t group) const
{
    const auto found = m_Groups.find(group);
    return found == m_Groups.end() ? nullptr : found->second.get();
}

DWORD KorvenFile::PrepareTransfer(int type, uint8_t deviceAddress, CFile* source, CTransferProgress* progress,
                                  DWORD telegramTimeoutMs, DWORD endTimeoutMs, int mode, int blockSize,
                                  CCriticalSection* storeLock, CGlbMem* storeBuffer)
{
    // Checked before any member changes, so a refused call leaves the earlier preparation as it
    // was.
    if (blockSize > kMaxBlockSize || blockSize < kMinBlockSize || type < 0 || type > 4 || mode < 0 || mode > 2)
        return comm::kInvalidArgument;
    m_FileType = type;
    m_Type0Marker = type == 0;
    m_DeviceAddress = deviceAddress;
    m_pProgress = progress;
    m_TelegramTimeout = telegramTimeoutMs;
    m_EndTimeout = endTimeoutMs;
    m_BlockSize = uint16_t(blockSize);
    // A store buffer needs its lock as well: StoreMeasuredValues uses the lock without testing it
    // for null.
    m_pStoreLock = storeLock;
    m_pStoreBuffer = storeBuffer;
    m_Sending = false;
    m_TotalLength = 0;
    // Blocks of an earlier file must go, or Send would send them along with the new ones.
    m_Groups.clear();
    // No source means that the next Transfer fetches a file instead of sending one.
    if (!source)
        return comm::kOk;
    m_Sending = true;
    return Segment(*source);
}

DWORD KorvenFile::Segment(CFile& source)
{
    std::string bytes;
    if (ReadAll(source, bytes) != comm::kOk)
        return comm::kInternalError;
    // An empty file is accepted and leaves no groups, so Send announces length 0 and goes straight
    // to the end telegram.
    if (bytes.empty())
        return comm::kOk;
    // Type 3, the measured values, can be fetched but not sent.
    if (m_FileType == 3)
        return comm::kInvalidArgument;
    // The limit, the blocks and the announced total all count the converted bytes, not those of
    // the file.
    const std::string data = m_FileType == 0 ? ConvertFirmware(bytes) : ConvertParameterText(bytes);
    // The length field has seven digits; a longer file cannot be announced.
    if (data.size() > kMaxTotal)
        return comm::kInvalidArgument;
    const uint32_t perBlock = BlockDataSize(m_BlockSize);
    uint32_t index = 0;
    for (size_t at = 0; at < data.size(); at += perBlock, ++index) {
        // The running index is split into group and block by division and remainder. Blocks in a
        // group therefore count from 0 without gaps, which Send needs because it asks for each
        // number below Count() and uses the result unchecked.
        const uint16_t group = uint16_t(index / FiletransferSegments::kBlocksPerGroup);
        std::unique_ptr<FiletransferSegments>& segments = m_Groups[group];
        if (!segments)
            segments = std::make_unique<FiletransferSegments>();
        if (!segments->Add(uint16_t(index % FiletransferSegments::kBlocksPerGroup), data.substr(at, perBlock))) {
            zebutil::LogMsgLn(1, "KorvenFile::ConvertFirmwareForKorven");
            return comm::kInternalError;
        }
    }
    // Set last, so a failure on the way leaves the total at the 0 that PrepareTransfer wrote.
    m_TotalLength = DWORD(data.size());
    return comm::kOk;
}

DWORD KorvenFile::Transfer(CKorQDevConnection* conn, void** outHandle, bool resetCancel)
{
    const DWORD locked = conn->Lock();
    if (locked != comm::kOk)
        return locked;
    // Not before: a command refused here must not swallow a stop meant for the background job.
    if (resetCancel)
        conn->CancelEvent().ResetEvent();
    // Only a fetch sets this again; after a send it stays 0.
    m_TransferredLength = 0;
    const DWORD result = m_Sending ? Send(conn) : StartTransferRcv(conn, outHandle);
    conn->Unlock();
    return result;
}

DWORD KorvenFile::Exchange(CKorQDevConnection* conn, const std::string& payload, DWORD timeoutMs,
                           std::string& answer, int& address, bool cancellable)
{
    CommResTp res;
    // The job works on a copy, so shared constants such as kAbort cannot be changed by it.
    std::string request = payload;
    const DWORD result = conn->DoDeviceJob(request.data(), DWORD(request.size()), res, timeoutMs,
                                           cancellable ? m_pProgress : nullptr);
    // Filled in before the result is looked at, so the caller gets whatever came, even with an
    // error.
    answer.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    // The low byte of the value is the address that answered: 0x0105 would give 5.
    address = int(res.m_Value & 0xFF);
    return result;
}

DWORD KorvenFile::Abort(CKorQDevConnection* conn)
{
    std::string answer;
    int address = 0;
    // Goes out without the progress object, so a cancel already pressed there cannot stop the
    // abort itself. Callers ignore the result and return their own reason for stopping.
    return Exchange(conn, kAbort, m_TelegramTimeout, answer, address, false);
}

bool KorvenFile::FromOtherDevice(int address) const
{
    // Address 255 in PrepareTransfer switches this check off, and then any device may answer.
    return m_DeviceAddress != kAnyAddress && address != m_DeviceAddress;
}

std::string KorvenFile::TypeAndMarker() const { return Digits(uint64_t(m_FileType), 2) + (m_Type0Marker ? 'A' : 'B'); }

DWORD KorvenFile::Send(CKorQDevConnection* conn)
{
    std::string answer;
    int address = 0;
    DWORD result = Exchange(conn, CommandPayload("XF", TypeAndMarker() + Digits(m_TotalLength, 7)),
                            m_TelegramTimeout, answer, address);
    if (result != comm::kOk)
        return result;
    if (m_pProgress)
        m_pProgress->SetRange(0, m_TotalLength);
    DWORD sent = 0;
    for (const auto& [groupNumber, group] : m_Groups) {
        for (uint16_t block = 0; block < group->Count(); ++block) {
            const CGlbMem* data = group->Block(block);
            const std::string bytes(reinterpret_cast<const char*>(data->GetPtr()), data->GetSize());
            result = Exchange(conn, CommandPayload("XD", Digits(groupNumber, 3) + Digits(block, 3) + bytes),
                              m_TelegramTimeout, answer, address);
            if (result != comm::kOk)
                return result;
            // Tested after each block, so sending ends at the first answer from a wrong address.
            if (FromOtherDevice(address))
                return kOtherAddress;
            sent += data->GetSize();
            if (m_pProgress) {
                m_pProgress->SetPos(sent);
                // A cancel is looked at after the block has been answered, so the abort never
                // falls into an open exchange.
                if (m_pProgress->IsCanceled()) {
                    Abort(conn);
                    return comm::kJobCancelled;
                }
            }
        }
    }
    // The end telegram has a timeout of its own, and an answer alone is not enough: it must be
    // exactly the accepting text.
    result = Exchange(conn, kEndOfSend, m_EndTimeout, answer, address);
    if (result != comm::kOk)
        return result;
    return answer == kAccepted ? comm::kOk : kUnexpectedEnd;
}

DWORD KorvenFile::StartTransferRcv(CKorQDevConnection* conn, void** outHandle)
{
    // Cleared first, so the caller finds null if the fetch fails before a block is handed over.
    if (outHandle)
        *outHandle = nullptr;
    std::string data;
    const DWORD result = Receive(conn, data);
    // Measured values received before a failure are kept.
    if (result == comm::kOk || m_FileType == 3) {
        CGlbMem block;
        if (!block.AddTail(data.data(), uint32_t(data.size())))
            return comm::kOutOfMemory;
        m_TransferredLength = DWORD(data.size());
        void* handle = block.GetHndlUnlockMemAndResetObj();
        // The caller takes over the handle and the memory behind it; with no outHandle it goes to
        // a temporary CGlbMem instead.
        if (outHandle)
            *outHandle = handle;
        else
            CGlbMem(handle, 0);
    }
    return result;
}

DWORD KorvenFile::CheckHeader(const std::string& answer, int address) const
{
    // The exact size comes first because the comparisons below use fixed positions up to the last
    // character.
    if (answer.size() != kHeaderAnswerSize)
        return kUnexpectedLength;
    if (answer.compare(0, 2, "xF") != 0 || answer.compare(6, 2, Digits(uint64_t(m_FileType), 2)) != 0 ||
        !AllDigits(answer, 9, 7))
        return kWrongAnswer;
    return FromOtherDevice(address) ? kOtherAddress : comm::kOk;
}

DWORD KorvenFile::CheckBlock(const std::string& answer) const
{
    // An answer with nothing behind its head carries no block, so it counts as an end that was not
    // due.
    if (answer.size() == kPayloadHeadSize)
        return kUnexpectedEnd;
    if (answer.size() < kBlockHeadSize + 1)
        return kUnexpectedLength;
    // The four digits count what follows the head, group and block numbers included. With 224 data
    // bytes the answer has 236 characters, and the field must say 230.
    if (answer.compare(0, 2, "xD") != 0 || !AllDigits(answer, 2, 4) ||
        std::stoul(answer.substr(2, 4)) != answer.size() - kPayloadHeadSize)
        return kWrongAnswer;
    return comm::kOk;
}

DWORD KorvenFile::Receive(CKorQDevConnection* conn, std::string& data)
{
    if (m_pProgress) {
        // A provisional range that shows a first step until the header brings the real length.
        m_pProgress->SetRange(0, 100);
        m_pProgress->SetPos(1);
    }
    std::string answer;
    int address = 0;
    DWORD result = Exchange(conn, CommandPayload("XS", TypeAndMarker()), m_TelegramTimeout, answer, address);
    if (result != comm::kOk)
        return result;
    // The recorder may answer at once with the end; that is a success with no data.
    if (answer == kEndAnswer)
        return comm::kOk;
    result = CheckHeader(answer, address);
    if (result != comm::kOk)
        return result;
    const DWORD total = DWORD(std::stoul(answer.substr(9, 7)));
    zebutil::LogMsgLn(1, "KorvenFile::StartTransferRcv:Gerät lieferte als Gesamtlänge: %i", int(total));
    if (m_pProgress)
        m_pProgress->SetRange(0, total);

    // Each request carries one digit, so the counter runs from 0 to 9 and starts again at 0.
    for (int counter = 0;; counter = (counter + 1) % 10) {
        result = Exchange(conn, CommandPayload("XR", std::string(1, char('0' + counter))), m_TelegramTimeout,
                          answer, address);
        // From here on errors leave the loop rather than the method, so the length check after it
        // still logs a short file.
        if (result != comm::kOk)
            break;
        if (answer == kEndAnswer) {
            // An end short of the announced length is no whole file.
            if (data.size() != total)
                result = kWrongAnswer;
            break;
        }
        result = CheckBlock(answer);
        if (result != comm::kOk)
            break;
        const std::string block = answer.substr(kBlockHeadSize);
        // More than announced: the device would never stop.
        if (data.size() + block.size() > total) {
            Abort(conn);
            result = kWrongAnswer;
            break;
        }
        // The result is acted on only further down: a block that could not be stored still joins
        // the data before the transfer is aborted.
        if (m_pStoreBuffer)
            result = StoreMeasuredValues(reinterpret_cast<const uint8_t*>(block.data()), DWORD(block.size()), conn);
        data += block;
        if (m_pProgress)
            m_pProgress->SetPos(DWORD(data.size()));
        // Waits at most 1 ms for a stop from the connection, then asks the progress object.
        const bool cancelled = conn->CancelEvent().Wait(1) == WAIT_OBJECT_0 ||
                               (m_pProgress && m_pProgress->IsCanceled());
        if (cancelled || result != comm::kOk) {
            Abort(conn);
            // A failure from storing keeps its own code; only a real stop is reported as
            // cancelled.
            if (result == comm::kOk)
                result = comm::kJobCancelled;
            // Clears the stop that ended this fetch, so it does not end the next job too.
            conn->CancelEvent().ResetEvent();
            break;
        }
    }
    if (data.size() != total)
        zebutil::LogMsgLn(1, "KorvenFile::StartTransferRcv:Gerät lieferte falsche Gesamtlänge. RcvdFileLength: %i",
                          int(data.size()));
    return result;
}

DWORD KorvenFile::StoreMeasuredValues(const uint8_t* data, DWORD length, CKorQDevConnection* conn)
{
    // Nothing is stored from a block that does not end on a record boundary, so the shared buffer
    // holds whole records from here.
    if (length % CSerialMeasValMem::kRecordSize != 0)
        return kPartialRecord;
    {
        // The lock covers only the append and is released before the report, so whoever the report
        // wakes can take the buffer.
        CStackCS lock(*m_pStoreLock);
        if (!m_pStoreBuffer->AddTail(data, length))
            return comm::kOutOfMemory;
    }
    conn->ReportMeasValUpdate(length / CSerialMeasValMem::kRecordSize);
    // The fetch then ends without its end: the recorder keeps the values.
    return conn->TakeDeliveryRefusal();
}
