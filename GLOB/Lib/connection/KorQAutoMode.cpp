/*
 * Gathers posted measured values as one run of bytes under m_AMCS until a caller takes the whole
 * block. The Profibus variant appends what is posted to it and then prompts its connection to
 * read, with the lock already released.
 */
#include "Lib/connection/KorQAutoMode.h"

#include "Lib/connection/KorQDevConnection.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

CKorQAutoMode::CKorQAutoMode(CConnection* connection) : CAutoMode(connection) {}

bool CKorQAutoMode::IsDestroyable()
{
    DWORD reason = 0;
    return CanBeDestroyed(reason);
}

int CKorQAutoMode::GetRecordCount()
{
    CStackCS lock(m_AMCS);
    // The division leaves out a record still incomplete: 30 bytes at 13 each count as 2.
    return int(m_Records.GetSize() / kRecordSize);
}

bool CKorQAutoMode::TakeRecords(void** outHandle, DWORD* outSize)
{
    if (!outHandle || !outSize)
        return false;
    CStackCS lock(m_AMCS);
    *outSize = m_Records.GetSize();
    *outHandle = m_Records.GetHndlUnlockMemAndResetObj();
    // Both outputs are written even when nothing was buffered; false then only says that the size
    // is 0.
    return *outSize != 0;
}

bool CKorQAutoMode::AppendRecords(const BYTE* data, DWORD length)
{
    // An empty post counts as success, so the caller logs no allocation failure for it.
    if (!data || length == 0)
        return true;
    CStackCS lock(m_AMCS);
    return m_Records.AddTail(data, length);
}

CKorQPBAutoMode::CKorQPBAutoMode(CConnection* connection) : CKorQAutoMode(connection) {}

void CKorQPBAutoMode::PostStatus(BYTE*, DWORD) {}

void CKorQPBAutoMode::PostMeasuredValues(BYTE* data, DWORD length)
{
    if (!AppendRecords(data, length))
        zebutil::LogMsgLn("CKorQPBAutoMode::PostMeasuredValues - MemAlloc failed!");
    // Our lock is free again here: the receiver's hand-over takes the
    // connection's buffer lock first and ours inside it.
    if (auto* connection = dynamic_cast<CKorQDevConnection*>(m_pConn))
        connection->ReadMeasuredValues();
}

bool CKorQPBAutoMode::IsDestroyable() { return CKorQAutoMode::IsDestroyable(); }
