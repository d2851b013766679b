#pragma once

#include "COMM/connections/AutoMode.h"
#include "PLATFORM/Export.h"
#include "WVS/memory/GlbMem.h"

class CConnection;

// Collects the measured-value records that the port's automatic exchange
// posts for one device connection, in arrival order. The records have their
// own buffer: the base's buffer is emptied on every enable. An auto mode ends
// through Destroy.
class ZEB_EXPORT CKorQAutoMode : public CAutoMode {
public:
    static constexpr DWORD kRecordSize = 13;

    explicit CKorQAutoMode(CConnection* connection);

    virtual bool IsDestroyable();
    // Whole records buffered.
    int GetRecordCount();
    // Hands the buffer's block and size to the caller, who owns them, and
    // leaves the buffer empty; true when the size was not 0.
    bool TakeRecords(void** outHandle, DWORD* outSize);

protected:
    ~CKorQAutoMode() override = default;

    // Appends under the auto mode's lock; false when the buffer cannot grow.
    bool AppendRecords(const BYTE* data, DWORD length);

private:
    CGlbMem m_Records;
};

// The Profibus variant: takes the values that the DP port's optimised mode
// posts and tells the device connection at once that values wait.
class ZEB_EXPORT CKorQPBAutoMode : public CKorQAutoMode {
public:
    explicit CKorQPBAutoMode(CConnection* connection);

    void PostStatus(BYTE* data, DWORD length) override;
    // On the port thread; reports after the own lock is released, since the
    // hand-over takes the connection's buffer lock before this lock.
    void PostMeasuredValues(BYTE* data, DWORD length) override;
    bool IsDestroyable() override;

protected:
    ~CKorQPBAutoMode() override = default;
};
