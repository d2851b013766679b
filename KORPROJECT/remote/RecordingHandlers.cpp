/*
 * Reads a device's recordings from the current project's data folder and answers with either the
 * time span of each declared channel or one channel's values within a time range. Both handlers
 * first open the DIR and DATA files through OpenRecordings, then let a helper walk the elements
 * and append to the reply. File exceptions are turned into result codes here, while opening as
 * well as while reading, so they do not reach the dispatcher.
 */
#include "KORPROJECT/remote/RecordingHandlers.h"

#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/project/DeviceDataFiles.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "KORPROJECT/remote/CurrentProject.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "PLATFORM/files/FileException.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <bit>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

namespace remote {

namespace {

// As the starting minimum it exceeds any earlier time, so a channel's first value replaces it. A
// channel without values is reported with tMin 0xFFFFFFFF and tMax 0, which tells it from one with
// a real span.
constexpr uint32_t kNoValueYet = 0xFFFFFFFF;
constexpr uint32_t kValuesHeadReserved = 64;

// Puts the type in the upper 16 bits and the index in the lowest 8: type 0x12 with index 3 gives
// 0x00120003.
uint32_t KeyOf(uint16_t type, uint8_t index) { return uint32_t(type) << 16 | index; }

// Logs the time an extraction took when it goes out of scope.
class ExtractTimer {
public:
    ~ExtractTimer()
    {
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
        zebutil::LogMsgLn("Extract Channel Dir took %u msec", unsigned(took.count()));
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

struct ChannelSpan {
    uint32_t tMin = kNoValueYet;
    uint32_t tMax = 0;
};

// 517 on an open pair: the span of every declared channel's values.
uint32_t AppendDirectory(MeasDataFilePair& pair, CGlbMem& reply)
{
    MeasDataElem element;
    // A pair without a device element is refused before its channels are read.
    if (!pair.ReadFirst(kMeasTagDevice, element))
        return kErrWrongState;
    std::map<uint32_t, ChannelSpan> channels;
    // The channels are collected in a pass of their own, so that the next pass can skip values of
    // undeclared channels. A channel declared again keeps its single entry.
    for (bool ok = pair.ReadFirst(kMeasTagChannel, element); ok; ok = pair.ReadNext(kMeasTagChannel, element)) {
        const uint32_t key = KeyOf(element.Channel().type, element.Channel().index);
        if (channels.emplace(key, ChannelSpan{}).second)
            zebutil::LogMsgLn("New Channel, ID= %x", key);
    }
    for (bool ok = pair.ReadFirst(kMeasTagValue, element); ok; ok = pair.ReadNext(kMeasTagValue, element)) {
        const auto found = channels.find(KeyOf(element.Value().type, element.Value().index));
        if (found == channels.end())
            continue;
        const uint32_t time = element.Value().seconds;
        // Minimum and maximum are tested separately because the first value sets both, and values
        // need not be in time order: 100, 40, 70 end as tMin 40 and tMax 100.
        if (time < found->second.tMin) {
            found->second.tMin = time;
            zebutil::LogMsgLn("New tMin, ID= %x, Time=%u", found->first, time);
        }
        if (time > found->second.tMax)
            found->second.tMax = time;
    }
    // The map is sorted, so channels go out by ascending key, 16 bytes each with a zero word at
    // the end.
    for (const auto& [key, span] : channels) {
        zebutil::LogMsgLn("Add Channel, ID= %x, tMin= %u, tMax= %u,", key, span.tMin, span.tMax);
        if (!AppendU32(reply, key) || !AppendU32(reply, span.tMin) || !AppendU32(reply, span.tMax) ||
            !AppendU32(reply, 0))
            return kErrOutOfMemory;
    }
    return 0;
}

// 518 on an open pair: the channel's values from `from` to `to` seconds, both
// ends included, behind their head. The values come as DATA.kqv holds them,
// from its start to its end, whatever DIR.kqv says of the recordings.
uint32_t AppendValues(MeasDataFilePair& pair, const unsigned char* request, CGlbMem& reply)
{
    const uint32_t channel = ReadU32(request + 4);
    // Times are compared in milliseconds, in 64 bits because 4294968 seconds already overflow 32.
    // The end is the full second itself: with `to` 20, a value at 20 s 0 ms is included and one at
    // 20 s 500 ms is not.
    const uint64_t from = uint64_t(ReadU32(request + 8)) * 1000;
    const uint64_t to = uint64_t(ReadU32(request + 12)) * 1000;
    CMeasDataFile* data = nullptr;
    if (!pair.GetFile(kMeasTagValue, data) || !data)
        return kMeasDataFileError;
    data->SeekToBegin();
    uint32_t count = 0;
    MeasDataElem element;
    uint8_t tag = kMeasTagNone;
    while (data->ReadElem(tag, element)) {
        if (tag != kMeasTagValue)
            continue;
        const MDValueData& value = element.Value();
        const uint64_t time = uint64_t(value.seconds) * 1000 + value.milliseconds;
        if (KeyOf(value.type, value.index) != channel || time < from || time > to)
            continue;
        // The float's bit pattern is sent, not a number converted to an integer, which would lose
        // the fraction. A value takes 10 bytes: 4 for the float, 4 for the seconds, 2 for the
        // milliseconds.
        if (!AppendU32(reply, std::bit_cast<uint32_t>(float(value.value))) || !AppendU32(reply, value.seconds) ||
            !AppendU16(reply, value.milliseconds))
            return kErrOutOfMemory;
        ++count;
    }
    // The head is inserted last because the count is known only after the scan. It has 76 bytes:
    // device id, channel, 64 zero bytes and the count at offset 72. Three values thus make 76 + 30
    // = 106 bytes; no match still sends the head, with count 0.
    unsigned char head[8 + kValuesHeadReserved + 4] = {};
    WriteU32(head, ReadU32(request));
    WriteU32(head + 4, channel);
    WriteU32(head + 8 + kValuesHeadReserved, count);
    return reply.InsertHead(head, sizeof head) ? 0 : kErrOutOfMemory;
}

}  // namespace

uint32_t RecordingHandlers::OpenRecordings(uint32_t deviceId, MeasDataFilePair& pair)
{
    NvMaster* master = CurrentMaster(m_documents);
    if (!master)
        return kErrWrongState;
    const ProjectDocument* document = master->GetDocument();
    std::string folder;
    if (!document || !document->IsStored() || !master->GetDataFolder(folder, 0))
        return kErrWrongState;
    std::error_code error;
    // The overload with an error code does not throw; a folder that cannot be examined counts as
    // missing.
    if (!std::filesystem::is_directory(folder, error))
        return kErrWrongState;
    try {
        pair.OpenForReading({nvproject::DirFilePath(folder, deviceId), nvproject::DataFilePath(folder, deviceId)});
    } catch (const CFileException& failed) {
        zebutil::LogMsgLn("%s", failed.m_strFileName.c_str());
        return kMeasDataFileError;
    }
    return 0;
}

uint32_t RecordingHandlers::F_GetDevDirectory(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetDevDirectory");
    MeasDataFilePair pair;
    if (const uint32_t opened = OpenRecordings(ReadU32(request.GetPtr()), pair))
        return opened;
    // Started after the files are open, so the logged time covers the reading only, also when it
    // fails.
    ExtractTimer timer;
    try {
        return AppendDirectory(pair, reply);
    } catch (const CFileException&) {
        return kMeasDataFileError;
    }
}

uint32_t RecordingHandlers::F_GetDevChannelValues(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetDevChannelValues");
    MeasDataFilePair pair;
    if (const uint32_t opened = OpenRecordings(ReadU32(request.GetPtr()), pair))
        return opened;
    ExtractTimer timer;
    try {
        return AppendValues(pair, request.GetPtr(), reply);
    } catch (const CFileException&) {
        return kMeasDataFileError;
    }
}

void RecordingHandlers::Register(RequestDispatcher& dispatcher)
{
    using namespace std::placeholders;
    dispatcher.Register(517, 4, std::bind(&RecordingHandlers::F_GetDevDirectory, this, _1, _2));
    // The 16 bytes are the four words that 518 reads: device id, channel, from and to.
    dispatcher.Register(518, 16, std::bind(&RecordingHandlers::F_GetDevChannelValues, this, _1, _2));
}

}  // namespace remote
