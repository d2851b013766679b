#pragma once

#include "COMM/core/CommTypes.h"

// A protocol's verdict on received bytes. The meaning of the values depends on
// the action; the named accessors say which value is which.
struct TgOrder {
    enum Action : DWORD {
        kComplete = 1,   // a whole telegram lies in the buffer
        kDrop = 2,       // drop bytes and read on
        kRetry = 3,      // error, send again
        kGiveUp = 4,     // error, no retry
    };

    DWORD action = 0;
    DWORD value1 = 0;
    DWORD value2 = 0;
    DWORD value3 = 0;
    DWORD value4 = 0;

    static TgOrder Complete(DWORD leading, DWORD payload, DWORD consumed)
    {
        return {kComplete, leading, payload, consumed, 0};
    }
    static TgOrder Drop(DWORD code, DWORD bytes) { return {kDrop, code, bytes, 0, 0}; }
    // A whole telegram that answers an earlier request, not the one sent.
    static TgOrder DropLateAnswer(DWORD bytes) { return {kDrop, 0, bytes, 1, 0}; }
    static TgOrder Retry(DWORD code, DWORD bytes, bool counts, DWORD waitMs)
    {
        return {kRetry, code, bytes, counts ? 1u : 0u, waitMs};
    }
    static TgOrder GiveUp(DWORD code, DWORD bytes) { return {kGiveUp, code, bytes, 0, 0}; }

    // kComplete
    DWORD LeadingBytes() const { return value1; }
    DWORD PayloadLength() const { return value2; }
    DWORD ConsumedBytes() const { return value3; }
    // kDrop, kRetry, kGiveUp
    DWORD Code() const { return value1; }
    DWORD BytesToDrop() const { return value2; }
    // kDrop
    bool LateAnswer() const { return value3 != 0; }
    // kRetry
    bool RetryCounts() const { return (value3 & 0xFF) != 0; }  // a byte flag
    DWORD RetryWaitMs() const { return value4; }
};
