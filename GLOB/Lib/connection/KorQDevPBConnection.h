#pragma once

#include "Lib/connection/KorQDevConnection.h"
#include "Lib/connection/PBAnswer.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/CriticalSection.h"

#include <atomic>
#include <cstdint>

class CKorQAutoMode;
class CPort;
class CProtocol;

// The device connection for recorders behind a Profibus DP port (protocol
// 98): each operation is one job code in the telegram head; every answer
// begins with a 9-byte status head, kept as the device's last status. Files
// go in pieces that fit the slave's output area. Measured values come from
// the Profibus auto mode attached to this connection.
class ZEB_EXPORT CKorQDevPBConnection : public CKorQDevConnection {
public:
    static constexpr DWORD kStatusHeadSize = korqdev::kPBStatusHeadSize;

    // Job codes of the telegram head.
    enum JobCode : BYTE {
        jobSetTime = 1,
        jobStart = 2,
        jobStartAt = 3,
        jobStop = 4,
        jobStopAndClear = 5,
        jobStartInterval = 6,
        jobSendFileStart = 36,
        jobSendFilePiece = 37,
        jobSendFileEnd = 38,
        jobRcvFileRequest = 39,
        jobRcvFileNext = 40,
        jobRestart = 255,
    };
    // File direction flags of the head.
    enum JobFlags : BYTE { flagNone = 0, flagReceive = 1, flagSend = 2 };

    CKorQDevPBConnection() = default;

    using CConnection::DoJob;
    using CConnection::Init;
    // A negative slave takes address; 0x20010 when the slave's output area
    // leaves no payload.
    DWORD Init(CPort* port, CProtocol* protocol, int address, int slave) override;
    // One Profibus job; the answer after the status head stays in res.
    DWORD DoJob(BYTE jobCode, BYTE flags, CommResTp& res, const void* payload, DWORD length);

    DWORD Restart() override;
    DWORD SetDeviceTime(const uint8_t* time) override;
    DWORD StartMeasuring(const uint8_t* start, const DWORD* minutes) override;
    DWORD StopMeasuring(bool clear) override;
    DWORD SendFile(int type, CFile* source, int mode, int blockSize, CTransferProgress* progress) override;
    DWORD ReceiveFile(int type, CFile* target, int mode, int blockSize, CTransferProgress* progress) override;
    DWORD ReadMeasuredValues() override;
    // Null in *out when no auto mode is attached.
    DWORD GetMeasValMem(CMeasValMem** out) override;
    DWORD GetLastStatus(KorQStatus** out) override;

    BYTE MaxPayload() const { return m_MaxPayload; }

protected:
    ~CKorQDevPBConnection() override = default;

private:
    // The attached auto mode when it is one of the device library's.
    CKorQAutoMode* AttachedAutoMode();
    // Job 37 until the source is sent, cancelled or fails; shortRead when
    // the source gave fewer bytes than its length promised.
    DWORD SendPieces(CFile* source, DWORD total, bool& cancelled, bool& shortRead);
    DWORD ReceivePieces(CFile* target, DWORD total);

    uint8_t m_LastStatus[kStatusHeadSize] = {};
    std::atomic<BYTE> m_MaxPayload{9};
    CCriticalSection m_JobCS;
};
