#pragma once

#include "Lib/connection/DeviceTelegram.h"
#include "Lib/connection/KorQDevConnection.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/Thread.h"

#include <atomic>
#include <string>

// The device connection for links on which the recorder speaks its ASCII
// telegrams (protocol 97): each operation is one telegram or one file
// transfer, run as a job of this connection. Its background job fetches the
// measured-value file into the connection's buffer.
class ZEB_EXPORT CKorQDevSerialConnection : public CKorQDevConnection {
public:
    CKorQDevSerialConnection() = default;

    using CConnection::Init;
    // The recorders' telegram (protocol 97) becomes one that drops late answers.
    DWORD Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress) override;

    DWORD Restart() override;
    DWORD ExchangeTelegram(CGlbMem* request, CommResTp* res, DWORD timeoutMs) override;
    DWORD SendFile(int type, CFile* source, int mode, int blockSize, CTransferProgress* progress) override;
    DWORD ReceiveFile(int type, CFile* target, int mode, int blockSize, CTransferProgress* progress) override;
    DWORD SetDeviceTime(const uint8_t* time) override;
    DWORD StartMeasuring(const uint8_t* start, const DWORD* minutes) override;
    DWORD StopMeasuring(bool clear) override;
    DWORD ClearMeasMemory() override;
    DWORD ReadMeasuredValues() override;
    DWORD StartBackgroundJob(CEvent* endEvent, DWORD* resultWord) override;
    DWORD StopBackgroundJob(DWORD timeoutMs) override;
    DWORD GetMeasValMem(CMeasValMem** out) override;
    DWORD GetLastStatus(KorQStatus** out) override;
    // How long each try of a command or file telegram waits for the reply.
    void SetReplyTimeoutMs(DWORD ms) { m_ReplyTimeoutMs = ms; }

protected:
    ~CKorQDevSerialConnection() override = default;

private:
    void WaitForBackgroundEnd() override;
    // One command telegram and its job result.
    DWORD Command(const char* command, const std::string& data);
    // Receives or sends a file; receive with target data.
    DWORD RunTransfer(int type, CFile* source, std::string* received, int mode, int blockSize,
                      CTransferProgress* progress);
    DWORD ReceiveMeasuredValues();
    void RunBackgroundJob();

    plat::Thread m_Thread;
    std::atomic<DWORD> m_ReplyTimeoutMs{korqdev::kTelegramTimeoutMs};
};
