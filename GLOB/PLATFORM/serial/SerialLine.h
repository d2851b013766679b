#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace plat {

// Settings of a serial line, as the ports configure them.
struct SerialParams {
    uint32_t baud = 9600;
    int dataBits = 8;       // 7 or 8
    int parity = 0;         // 0 none, 1 odd, 2 even
    int stopBits = 1;       // 1 or 2
    bool hardwareHandshake = false;
};

// Line error bits, numbered as the original's comm error word.
constexpr uint32_t kCommRxOver = 0x1;
constexpr uint32_t kCommOverrun = 0x2;
constexpr uint32_t kCommRxParity = 0x4;
constexpr uint32_t kCommFrame = 0x8;
constexpr uint32_t kCommBreak = 0x10;
constexpr uint32_t kCommTxFull = 0x100;
constexpr uint32_t kCommIoError = 0x400;

// The system calls of a serial port, behind a seam so that tests can stand a
// fake in. Results are 0 or an errno value; Read returns the count or -errno.
// Received breaks and line errors arrive in-band as marks (see ParmrkDecoder).
class ZEB_EXPORT SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens exclusively, non-blocking; keeps the settings found for Close.
    virtual int Open(const std::string& path) = 0;
    // Drops DTR and RTS, restores the settings found at open, closes.
    virtual void Close() = 0;
    // The descriptor while open, else -1.
    virtual int Fd() const = 0;
    virtual int Apply(const SerialParams& params) = 0;
    virtual ssize_t Read(void* buf, size_t max) = 0;
    virtual int SetBreak(bool on) = 0;
    // Raises or drops DTR and RTS together.
    virtual int SetModemLines(bool on) = 0;
    // The carrier (DCD); an errno value where the driver does not report it
    // (a pseudo-terminal).
    virtual int ReadCarrier(bool& on) = 0;
    virtual int Flush(bool output, bool input) = 0;
    // Overruns counted by the driver so far (0 where it keeps no count).
    virtual uint32_t Overruns() = 0;
};

ZEB_EXPORT std::unique_ptr<SerialLine> MakePosixSerialLine();

// What an errno value of the seam means to a port.
enum class LineError {
    NotFound,         // no such device
    InUse,            // opened by another, or no access
    SettingsRefused,  // the line does not take the settings
    NothingYet,       // a read found nothing now; not a failure
    Other,
};
ZEB_EXPORT LineError ClassifyLineError(int err);

// Takes the in-band marks out of received bytes: FF FF is a data byte FF,
// FF 00 00 a break, FF 00 x a byte x received with a parity or framing error.
// A mark split over two reads is completed by the next.
class ZEB_EXPORT ParmrkDecoder {
public:
    // Writes the data bytes of in to out (at least n bytes) and returns their
    // count; ORs the errors found into errors.
    size_t Decode(const uint8_t* in, size_t n, uint8_t* out, uint32_t& errors, bool parityOn);
    void Reset() { m_state = 0; }

private:
    int m_state = 0;  // bytes of a mark seen so far
};

}  // namespace plat
