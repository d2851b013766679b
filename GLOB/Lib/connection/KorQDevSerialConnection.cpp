/*
 * Carries out device operations as ASCII telegrams and file transfers. Commands run from Command
 * through ExchangeTelegram to DoDeviceJob and give back a result code only; files run through a
 * KorvenFile that works on this connection. Measured values, asked for directly or by the
 * background thread, are collected in m_MeasValBuffer under m_BufferCS. The thread, the end event
 * and m_JobRunning belong together: a start first waits for the former thread, and a job signals
 * its end as its last step.
 */
#include "Lib/connection/KorQDevSerialConnection.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/connection/KorQDevProtocol.h"
#include "Lib/connection/MeasValMem.h"
#include "Lib/status/KorQStatus.h"
#include "Lib/transfer/KorvenFile.h"
#include "PLATFORM/files/File.h"
#include "PLATFORM/files/FileException.h"
#include "PLATFORM/files/MemFile.h"

using namespace korqdev;

namespace {

constexpr int kDefaultBlockSize = 512;
constexpr int kBackgroundBlockSize = 255;
constexpr int kMeasuredValueFile = 3;
constexpr int kKorQDevSerialConnectionStatusFile = 4;
constexpr uint64_t kMaxIntervalMinutes = 99999;
constexpr uint32_t kThreadEndWaitMs = 10000;

}  // namespace

DWORD CKorQDevSerialConnection::Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress)
{
    int id = -1;
    if (protocol)
        protocol->GetInfo(id);
    if (id == CKorQASCIIExProtocol::kId && !dynamic_cast<CKorQDevProtocol*>(protocol)) {
        // The caller's pointer is dead after this, so the protocol passed in must come from new.
        // One that is already a CKorQDevProtocol is left alone.
        delete protocol;  // ours from here on, as the connection's would be
        protocol = new CKorQDevProtocol(port);
    }
    return CConnection::Init(port, protocol, deviceAddress, portAddress);
}

DWORD CKorQDevSerialConnection::ExchangeTelegram(CGlbMem* request, CommResTp* res, DWORD timeoutMs)
{
    if (!request || request->GetSize() == 0 || !request->GetPtr())
        return comm::kInvalidArgument;
    return DoDeviceJob(request->GetPtr(), request->GetSize(), *res, timeoutMs);
}

DWORD CKorQDevSerialConnection::Command(const char* command, const std::string& data)
{
    const std::string payload = CommandPayload(command, data);
    CGlbMem request;
    if (!request.AddTail(payload.data(), uint32_t(payload.size())))
        return comm::kOutOfMemory;
    CommResTp res;
    return ExchangeTelegram(&request, &res, m_ReplyTimeoutMs);
}

DWORD CKorQDevSerialConnection::Restart() { return Command("R0", ""); }

DWORD CKorQDevSerialConnection::SetDeviceTime(const uint8_t* time)
{
    std::string digits;
    if (!time || !DeviceTimeDigits(time, digits))
        return comm::kInvalidArgument;
    return Command("K0", digits);
}

DWORD CKorQDevSerialConnection::StartMeasuring(const uint8_t* start, const DWORD* minutes)
{
    if (!start)
        return minutes ? comm::kInvalidArgument : Command("M2", "");
    std::string digits;
    if (!StartTimeDigits(start, digits))
        return comm::kInvalidArgument;
    if (!minutes)
        return Command("M3", digits);
    // Five digits carry the interval; a wider one would go out cut.
    std::string interval;
    // Minutes go out as they are, up to 99999; the Profibus connection rounds them up to hours
    // instead.
    if (*minutes > kMaxIntervalMinutes || !FormatDigits(*minutes, 5, interval))
        return comm::kInvalidArgument;
    return Command("M6", digits + interval);
}

DWORD CKorQDevSerialConnection::StopMeasuring(bool clear)
{
    const DWORD stopped = Command("M4", "");
    // A failed stop is no success, whatever a clear would give.
    if (stopped != comm::kOk || !clear)
        return stopped;
    return ClearMeasMemory();
}

DWORD CKorQDevSerialConnection::ClearMeasMemory() { return Command("M5", ""); }

DWORD CKorQDevSerialConnection::RunTransfer(int type, CFile* source, std::string* received, int mode,
                                            int blockSize, CTransferProgress* progress)
{
    m_pProgress = progress;
    KorvenFile file;
    // One KorvenFile serves both directions: a source means sending, a received string means
    // collecting. A blockSize of 0 becomes 512.
    DWORD result = file.PrepareTransfer(type, uint8_t(DeviceAddress()), source, progress, m_ReplyTimeoutMs,
                                        m_ReplyTimeoutMs, mode, blockSize ? blockSize : kDefaultBlockSize);
    if (result == comm::kOk) {
        void* handle = nullptr;
        result = file.Transfer(this, received ? &handle : nullptr, true);
        // Takes over the received block, so what did arrive is copied out below even when result
        // is an error.
        CGlbMem data(handle, file.TransferredLength());
        if (received)
            received->assign(reinterpret_cast<const char*>(data.GetPtr()), data.GetSize());
    }
    m_pProgress = nullptr;
    return result;
}

DWORD CKorQDevSerialConnection::SendFile(int type, CFile* source, int mode, int blockSize,
                                         CTransferProgress* progress)
{
    if (!source)
        return comm::kInvalidArgument;
    return RunTransfer(type, source, nullptr, mode, blockSize, progress);
}

DWORD CKorQDevSerialConnection::ReceiveFile(int type, CFile* target, int mode, int blockSize,
                                            CTransferProgress* progress)
{
    std::string received;
    const DWORD result = RunTransfer(type, nullptr, &received, mode, blockSize, progress);
    // Written also after a failed transfer if bytes arrived; with none the target keeps its
    // content. A write error is reported only when the transfer itself succeeded.
    if (!received.empty() && target) {
        try {
            target->SeekToBegin();
            target->Write(received.data(), unsigned(received.size()));
        } catch (const CFileException&) {
            return result == comm::kOk ? comm::kInternalError : result;
        }
    }
    return result;
}

DWORD CKorQDevSerialConnection::ReceiveMeasuredValues()
{
    KorvenFile file;
    // The buffer and its lock go along, so the records are stored there and Transfer needs no
    // handle.
    DWORD result = file.PrepareTransfer(kMeasuredValueFile, uint8_t(DeviceAddress()), nullptr, nullptr,
                                        m_ReplyTimeoutMs, m_ReplyTimeoutMs, 0, kBackgroundBlockSize,
                                        &m_BufferCS, &m_MeasValBuffer);
    if (result == comm::kOk)
        result = file.Transfer(this, nullptr);
    return result;
}

DWORD CKorQDevSerialConnection::ReadMeasuredValues() { return ReceiveMeasuredValues(); }

DWORD CKorQDevSerialConnection::StartBackgroundJob(CEvent* endEvent, DWORD* resultWord)
{
    const DWORD result = CKorQDevConnection::StartBackgroundJob(endEvent, resultWord);
    if (result != comm::kOk)
        return result;
    // The last job may still be returning after it signalled its end.
    m_Thread.WaitForEnd(kThreadEndWaitMs);
    // Set before the thread starts: set afterwards, it could overwrite the false of a job that had
    // already finished and stay true.
    m_JobRunning = true;
    if (!m_Thread.Start([this] { RunBackgroundJob(); })) {
        m_JobRunning = false;
        return comm::kThreadNotCreated;
    }
    return comm::kOk;
}

void CKorQDevSerialConnection::RunBackgroundJob()
{
    // A connection already closing gets no transfer, but result, flag and event are still set so
    // that a waiter is released.
    const DWORD result = Closing() ? comm::kJobCancelled : ReceiveMeasuredValues();
    if (m_pJobResult)
        *m_pJobResult = result;
    // Fetched before the flag falls, as a later start may then put its own event in this field.
    // The signal comes last, so a waiter finds the result word written and the flag down.
    CEvent* endEvent = m_pJobEndEvent;
    m_JobRunning = false;
    if (endEvent)
        endEvent->SetEvent();
}

DWORD CKorQDevSerialConnection::StopBackgroundJob(DWORD timeoutMs)
{
    if (!BackgroundJobRecorded())
        return comm::kOk;
    m_CancelEvent.SetEvent();
    // Setting the event only asks the job to end; if it has not ended within timeoutMs, the thread
    // is still running on return and still uses this object.
    return m_Thread.WaitForEnd(timeoutMs) == WAIT_OBJECT_0 ? comm::kOk : kJobDidNotEnd;
}

void CKorQDevSerialConnection::WaitForBackgroundEnd() { m_Thread.WaitForEnd(INFINITE); }

DWORD CKorQDevSerialConnection::GetMeasValMem(CMeasValMem** out)
{
    void* handle = nullptr;
    DWORD size = 0;
    TakeBuffer(handle, size);
    *out = new CSerialMeasValMem(handle, size);
    return comm::kOk;
}

DWORD CKorQDevSerialConnection::GetLastStatus(KorQStatus** out)
{
    CMemFile text;
    const DWORD result = ReceiveFile(kKorQDevSerialConnectionStatusFile, &text, 0, 0, nullptr);
    // After a failure the text is emptied, so the caller still gets a status object, built from no
    // text, beside the error.
    if (result != comm::kOk)
        text.SetLength(0);
    // ReceiveFile leaves the position behind the bytes it wrote.
    text.SeekToBegin();
    *out = new KorQStatusSerial(text);
    return result;
}
