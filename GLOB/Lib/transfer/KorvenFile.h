#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"
#include "WVS/memory/GlbMem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CCriticalSection;
class CFile;
class CKorQDevConnection;
class CTransferProgress;

// The blocks of one group of a file to send, numbered 0-998.
class ZEB_EXPORT FiletransferSegments : public CObject {
public:
    static constexpr uint16_t kBlocksPerGroup = 999;

    bool Add(uint16_t block, const std::string& data);
    const CGlbMem* Block(uint16_t block) const;
    size_t Count() const { return m_Blocks.size(); }

private:
    std::map<uint16_t, std::unique_ptr<CGlbMem>> m_Blocks;
};

// One file moved between PC and recorder as a run of command telegrams:
// types 0 firmware, 1 device parameters, 2 communication settings,
// 3 measured values, 4 device status.
class ZEB_EXPORT KorvenFile : public CObject {
public:
    static constexpr uint32_t kMaxTotal = 9999999;  // the 7-digit length field

    // Source null: a receive. storeLock/storeBuffer only for measured values.
    DWORD PrepareTransfer(int type, uint8_t deviceAddress, CFile* source, CTransferProgress* progress,
                          DWORD telegramTimeoutMs, DWORD endTimeoutMs, int mode, int blockSize,
                          CCriticalSection* storeLock = nullptr, CGlbMem* storeBuffer = nullptr);
    // Holds the connection's reservation throughout. On receive, *outHandle
    // gets a block with the data (or null); without outHandle it is freed.
    // resetCancel clears the connection's cancel event once it is reserved.
    DWORD Transfer(CKorQDevConnection* conn, void** outHandle, bool resetCancel = false);
    // Appends a block's records to the store buffer and reports them; the
    // refusal of a receiver that could not keep them is the result.
    DWORD StoreMeasuredValues(const uint8_t* data, DWORD length, CKorQDevConnection* conn);

    DWORD TransferredLength() const { return m_TransferredLength; }
    DWORD TotalLength() const { return m_TotalLength; }
    size_t GroupCount() const { return m_Groups.size(); }
    const FiletransferSegments* Group(uint16_t group) const;

private:
    DWORD Segment(CFile& source);
    DWORD Send(CKorQDevConnection* conn);
    DWORD StartTransferRcv(CKorQDevConnection* conn, void** outHandle);
    DWORD Receive(CKorQDevConnection* conn, std::string& data);
    // The "xF" answer to a start of receive, and an "xD" answer to "XR".
    DWORD CheckHeader(const std::string& answer, int address) const;
    DWORD CheckBlock(const std::string& answer) const;
    // One telegram; the answer's payload and the address it came from. The
    // progress window's cancel ends its wait unless it is the abort that
    // follows a cancel.
    DWORD Exchange(CKorQDevConnection* conn, const std::string& payload, DWORD timeoutMs, std::string& answer,
                   int& address, bool cancellable = true);
    DWORD Abort(CKorQDevConnection* conn);
    bool FromOtherDevice(int address) const;
    std::string TypeAndMarker() const;

    DWORD m_TransferredLength = 0;
    int m_FileType = -1;
    bool m_Sending = false;
    std::map<uint16_t, std::unique_ptr<FiletransferSegments>> m_Groups;
    DWORD m_TotalLength = 0;
    bool m_Type0Marker = false;
    DWORD m_TelegramTimeout = 20000;
    DWORD m_EndTimeout = 20000;
    uint8_t m_DeviceAddress = 0;
    uint16_t m_BlockSize = 512;
    CTransferProgress* m_pProgress = nullptr;
    CCriticalSection* m_pStoreLock = nullptr;
    CGlbMem* m_pStoreBuffer = nullptr;
};
