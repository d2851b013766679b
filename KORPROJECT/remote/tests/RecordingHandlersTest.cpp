// 517 and 518 on measurement data files written by the file pair into the
// current data folder: a closed recording, then an unclosed one behind it.

#include "RemoteProject.h"

#include "KORPROJECT/measdata/tests/MeasDataTestSupport.h"
#include "KORPROJECT/remote/RemoteResults.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>

using namespace remote;
using namespace remotetest;
namespace md = measdata::testing;

namespace {

// A channel key has the first number in its upper 16 bits and the second in the lower ones: 400 <<
// 16 is 0x01900000, 401 << 16 | 2 is 0x01910002. The shift binds tighter than the or.
constexpr uint32_t kVoltage = 400 << 16;        // 400/0
constexpr uint32_t kCurrent = 401 << 16 | 2;    // 401/2
constexpr uint32_t kFrequency = 402 << 16 | 1;  // declared, no values

// Times lie in the hour from 10:00 and come back in whole seconds, so milliseconds are given to
// ValueRecord separately.
uint32_t At(int minute, int second = 0) { return md::Dec9(10, minute, second).GetStdTimeSec(); }

// 10 bytes: the float's bit pattern, the seconds and the milliseconds. bit_cast keeps the bits,
// where a plain conversion would turn 1.5 into 1.
Bytes ValueRecord(float value, uint32_t seconds, uint16_t milliseconds)
{
    return Join({U32(std::bit_cast<uint32_t>(value)), U32(seconds), U16(milliseconds)});
}

// The 76 bytes before the records: device 2, the channel key, 64 zero bytes and the number of
// records that follow.
Bytes ValuesHead(uint32_t channel, uint32_t count)
{
    return Join({U32(2), U32(channel), Bytes(64, 0), U32(count)});
}

// 16 bytes per channel, the last four 0. A channel without values has tMin 0xFFFFFFFF and tMax 0,
// a start that lies behind its end.
Bytes DirectoryEntry(uint32_t key, uint32_t tMin, uint32_t tMax) { return Join({U32(key), U32(tMin), U32(tMax), U32(0)}); }

class RecordingHandlersTest : public RemoteProject {
protected:
    // create_directory makes one level only, so the project folder has to exist before the data
    // folder.
    RecordingHandlersTest()
    {
        AddRecorderDevice(AddNode(*master, "Knoten1"), "Ger\xE4t 1");
        MakeProjectFolder();
        std::filesystem::create_directory(DataFolder());
    }

    std::string DataFolder() const { return ProjectFolder() + "/DATA0"; }

    // The recording of device 2: three channels, values of two of them.
    void WriteClosedRecording()
    {
        // The tests count on these times: 400/0 has values at 10:00:00, 10:01:00 and 10:02:00.500,
        // 401/2 has one at 10:01:00, and 402/1 stays empty. The half second tells an end at
        // 10:02:00 from one at 10:02:01.
        md::WriteRecording(md::PathsIn(DataFolder(), 2), kMeasNoSizeLimit, false, md::Device("Ger\xE4t 1", 2),
                           {md::Channel(400, 0), md::Channel(401, 2), md::Channel(402, 1)},
                           {md::Value(400, 0, 1.5, md::Dec9(10, 0, 0)), md::Value(401, 2, 7.25, md::Dec9(10, 1, 0)),
                            md::Value(400, 0, 2.5, md::Dec9(10, 1, 0)),
                            md::Value(400, 0, 3.5, md::Dec9(10, 2, 0, 500))});
    }
    // A recording behind it that was never closed.
    void AppendUnclosedRecording()
    {
        // Here true continues the existing files, where the closed recording passes false, and the
        // last argument leaves this recording open.
        md::WriteRecording(md::PathsIn(DataFolder(), 2), kMeasNoSizeLimit, true, md::Device("Ger\xE4t 1", 2),
                           {md::Channel(400, 0)}, {md::Value(400, 0, 4.5, md::Dec9(10, 3, 0))}, false);
    }

    Dispatched Values(uint32_t channel, uint32_t from, uint32_t to)
    {
        return Run(518, Join({U32(2), U32(channel), U32(from), U32(to)}));
    }
};

TEST_F(RecordingHandlersTest, DirectoryAndValuesOfClosedAndUnclosedRecordings)
{
    WriteClosedRecording();
    // The directory works in whole seconds: the last voltage value, at 10:02:00.500, is listed as
    // At(2).
    EXPECT_EQ(Run(517, U32(2)).reply,
              Reply(612, Join({DirectoryEntry(kVoltage, At(0), At(2)), DirectoryEntry(kCurrent, At(1), At(1)),
                               DirectoryEntry(kFrequency, 0xFFFFFFFF, 0)})));

    // The end of the range is compared with the milliseconds: up to 10:02:00 the value at
    // 10:02:00.500 is left out, up to 10:02:01 it is in. A reversed range and a channel without
    // values are no errors; they give result 0 and a head with count 0.
    const struct {
        const char* name;
        uint32_t channel, from, to;
        Bytes records;
        uint32_t count;
    } closed[] = {
        {"both ends included", kVoltage, At(0), At(1), Join({ValueRecord(1.5f, At(0), 0), ValueRecord(2.5f, At(1), 0)}),
         2},
        {"milliseconds past the end", kVoltage, At(1), At(2), ValueRecord(2.5f, At(1), 0), 1},
        {"the end's second over", kVoltage, At(2), At(2, 1), ValueRecord(3.5f, At(2), 500), 1},
        {"one channel only", kCurrent, 0, 0xFFFFFFFF, ValueRecord(7.25f, At(1), 0), 1},
        {"from after to", kVoltage, At(2), At(0), {}, 0},
        {"a channel without values", kFrequency, 0, 0xFFFFFFFF, {}, 0},
    };
    for (const auto& c : closed) {
        const Dispatched d = Values(c.channel, c.from, c.to);
        EXPECT_EQ(d.result, 0u) << c.name;
        EXPECT_EQ(d.reply, Reply(613, Join({ValuesHead(c.channel, c.count), c.records}))) << c.name;
    }

    AppendUnclosedRecording();
    EXPECT_EQ(Run(517, U32(2)).reply,
              Reply(612, Join({DirectoryEntry(kVoltage, At(0), At(3)), DirectoryEntry(kCurrent, At(1), At(1)),
                               DirectoryEntry(kFrequency, 0xFFFFFFFF, 0)})));
    // From 10:02:01 on the closed recording has nothing left to give, so 4.5 at 10:03:00 shows
    // that the unclosed one is read too.
    EXPECT_EQ(Values(kVoltage, At(2, 1), At(3)).reply,
              Reply(613, Join({ValuesHead(kVoltage, 1), ValueRecord(4.5f, At(3), 0)})));
}

// A project without a file or without its data folder gives 3, missing
// files 0x70003, a directory without a device record 3.
TEST_F(RecordingHandlersTest, MissingProjectFolderOrFiles)
{
    const struct {
        const char* name;
        uint32_t device;
        std::function<void()> damage;
        uint32_t result;
    } cases[] = {
        {"never saved", 2, [this] { document.path.clear(); }, kErrWrongState},
        {"data folder deleted", 2, [this] { std::filesystem::remove_all(DataFolder()); },
         kErrWrongState},
        {"DIR file missing", 2,
         [this] { std::filesystem::remove(md::PathsIn(DataFolder(), 2).dir); },
         kMeasDataFileError},
        {"no files of the device", 3, [] {}, kMeasDataFileError},
    };
    const std::string path = document.path;
    for (const auto& c : cases) {
        // One case deletes the folder; where it still exists this call does nothing. The recording
        // is then written anew, so that one case's damage does not reach the next.
        std::filesystem::create_directory(DataFolder());
        WriteClosedRecording();
        c.damage();
        // Both codes get the same 16 bytes. 517 needs just the device number in front and accepts
        // the rest.
        for (uint16_t code : {517, 518}) {
            const Dispatched d = Run(code, Join({U32(c.device), U32(kVoltage), U32(0), U32(0xFFFFFFFF)}));
            EXPECT_EQ(d.result, c.result) << c.name << " " << code;
            EXPECT_TRUE(d.reply.empty()) << c.name << " " << code;
        }
        // The first case clears the path; without this the later ones would count as never saved
        // too.
        document.path = path;
    }

    const md::PairPaths paths = md::PathsIn(DataFolder(), 2);
    // Files that are there but empty differ from missing ones: 517 fails for want of a device
    // record, while 518 succeeds with count 0.
    std::filesystem::resize_file(paths.dir, 0);
    std::filesystem::resize_file(paths.data, 0);
    EXPECT_EQ(Run(517, U32(2)).result, kErrWrongState) << "no device record";
    EXPECT_EQ(Values(kVoltage, 0, 0xFFFFFFFF).reply, Reply(613, ValuesHead(kVoltage, 0)));
}

// 518 gives the values as DATA.kqv holds them, from its start: on a ring that
// wrapped the newest come first, and no device record is needed.
TEST_F(RecordingHandlersTest, ValuesComeInFileOrder)
{
    const md::PairPaths paths = md::PathsIn(DataFolder(), 2);
    std::vector<MeasDataElem> values;
    for (int minute = 1; minute <= 6; ++minute)
        values.push_back(md::Value(400, 0, minute, md::Dec9(10, minute, 0)));
    // The limit of 84 + 18 * 4 = 156 bytes leaves room for four values. Minutes 1 to 4 fill it,
    // then 5 and 6 overwrite 1 and 2, so the file holds 5, 6, 3, 4 from its start.
    md::WriteRecording(paths, 84 + 18 * 4, false, md::Device("Ger\xE4t 1", 2), {md::Channel(400, 0)}, values);
    const Bytes fileOrder = Join({ValuesHead(kVoltage, 4), ValueRecord(5, At(5), 0), ValueRecord(6, At(6), 0),
                                  ValueRecord(3, At(3), 0), ValueRecord(4, At(4), 0)});
    EXPECT_EQ(Values(kVoltage, 0, 0xFFFFFFFF).reply, Reply(613, fileOrder));

    // Only the DIR file is emptied. The reply stays the same to the byte, so 518 must not come to
    // depend on that file's contents.
    std::filesystem::resize_file(paths.dir, 0);
    const Dispatched withoutDevice = Values(kVoltage, 0, 0xFFFFFFFF);
    EXPECT_EQ(withoutDevice.result, 0u);
    EXPECT_EQ(withoutDevice.reply, Reply(613, fileOrder));
}

}  // namespace
