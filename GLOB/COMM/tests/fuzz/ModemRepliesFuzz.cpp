// A modem's result lines read from outside bytes, as the modem manager reads
// them: in-band marks taken out, lines collected and classified. No line may
// outgrow the reader's limit or hold a line end.

#include "COMM/tapi/ModemReplies.h"
#include "PLATFORM/serial/SerialLine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plat::ParmrkDecoder decoder;
    comm::ModemLineReader reader;
    for (size_t i = 0; i < size; ++i) {
        uint8_t byte = 0;
        uint32_t errors = 0;
        if (decoder.Decode(&data[i], 1, &byte, errors, false) == 0)
            continue;
        std::string line;
        if (!reader.Take(byte, line))
            continue;
        if (line.empty() || line.size() > comm::ModemLineReader::kMaxLine ||
            line.find_first_of("\r\n") != std::string::npos)
            __builtin_trap();
        comm::ClassifyModemLine(line);
    }
    return 0;
}
