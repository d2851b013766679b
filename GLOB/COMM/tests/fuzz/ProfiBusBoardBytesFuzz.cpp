// What a board library hands the Profibus ports: measured-value replies, DP
// configuration identifiers and class-2 error descriptions.
#include "COMM/ports/ProfiBusBoardApi.h"
#include "COMM/ports/ProfiBusDPC2DLL.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusValueReply.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The using-declaration makes SlvOutLen public here, so the fuzz function can call it without a
// port object.
struct OutLenReader : CProfiBusDPPort {
    using CProfiBusDPPort::SlvOutLen;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Room for the largest number of records a reply may decode to, whatever count the input
    // claims.
    BYTE records[comm::kMaxValueRecords * comm::kValueRecordSize];
    const int length = int(std::min<size_t>(size, 4096));
    comm::ValueReplyEmpty(data, length);
    comm::DecodeValueReply(data, length, records);

    dpn_interface request{};
    // The announced length and the bytes copied are the same number, so SlvOutLen never reads
    // identifiers that were not filled in.
    request.length = BYTE(std::min(size, sizeof request.data));
    std::memcpy(request.data, data, request.length);
    OutLenReader::SlvOutLen(request);

    // Shorter inputs cannot fill the whole structure.
    if (size >= sizeof(dpc2_error)) {
        dpc2_error error;
        std::memcpy(&error, data, sizeof error);
        CProfiBusDPC2DLL::DPC2EC(error);
    }
    return 0;
}
