#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstdint>

class CFile;

// Measuring state of a recorder.
enum MeasStateTp : int {
    msUnknown = 0,
    msNotStarted = 1,
    msWaiting = 2,
    msRunning = 3,
    msStopped = 4,
};

// A recorder's status as a connection reported it; the caller owns it.
class ZEB_EXPORT KorQStatus : public CObject {
public:
    virtual MeasStateTp GetMeasState() = 0;
    virtual int GetSecondaryState() = 0;
};

// From the device status text of the ASCII link.
class ZEB_EXPORT KorQStatusSerial : public KorQStatus {
public:
    explicit KorQStatusSerial(CFile& text);
    MeasStateTp GetMeasState() override { return m_MeasState; }
    // The text carries no second status word.
    int GetSecondaryState() override { return 0; }

private:
    MeasStateTp m_MeasState = msUnknown;
};

// From the 9-byte status head of a Profibus answer.
class ZEB_EXPORT KorQStatusPB : public KorQStatus {
public:
    static constexpr int kHeadSize = 9;

    explicit KorQStatusPB(const uint8_t* head);
    MeasStateTp GetMeasState() override;
    int GetSecondaryState() override { return 0; }

private:
    uint8_t m_Head[kHeadSize] = {};
};
