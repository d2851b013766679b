#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <cstdint>

// Names a running job: {u32 object id, u8 type, u8 0, u16 sequence}, also
// handled as one little-endian 64-bit value. The object id comes from the
// platform's object-id table; 0 means no job.
struct ZEB_EXPORT JobHndlTp {
    enum Type : BYTE {
        kPortOpen = 1,
        kPortClose = 2,
        kConnection = 10,       // queued on a local connection
        kRedirected = 11,       // a connection's job through a redirector connection
        kDataTransfer = 15,     // the redirector's long-running job; never cancellable
        kRemoteCall = 16,       // redirector remote procedure call
    };

    alignas(8) DWORD object = 0;  // 8-aligned: the handle is read and written atomically
    BYTE type = 0;
    BYTE zero = 0;
    WORD sequence = 0;

    JobHndlTp() = default;
    // Takes the next library-wide sequence number (1 ... 0xFFFF, never 0).
    JobHndlTp(DWORD objectId, BYTE jobType);
    explicit JobHndlTp(uint64_t value) { *this = value; }

    JobHndlTp& operator=(uint64_t value);
    uint64_t Value() const;
    bool IsEmpty() const { return Value() == 0; }
    void Clear() { *this = uint64_t(0); }

    bool operator==(const JobHndlTp& other) const { return Value() == other.Value(); }
    bool operator!=(const JobHndlTp& other) const { return !(*this == other); }
    bool operator==(uint64_t value) const { return Value() == value; }
    bool operator!=(uint64_t value) const { return Value() != value; }
};

static_assert(sizeof(JobHndlTp) == 8);
