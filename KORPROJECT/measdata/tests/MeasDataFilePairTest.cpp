/*
 * Checks how a pair of DIR and DATA files is written, reopened and read back, in places down to
 * the bytes. Device records go to the DIR file and 18-byte values to the DATA file, which starts
 * again at offset 0 once a record's position plus 84 reaches the limit. The data end in the device
 * record tells where the newest value stops, so reading a wrapped file can begin with the oldest.
 * Many tests write numbered values, close the files and compare the numbers that come back.
 */
#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/measdata/tests/MeasDataTestSupport.h"
#include "PLATFORM/dialogs/WaitCursor.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace measdata::testing;
using plat::testing::TempDir;
using plat::testing::TempDirTest;
using Strings = std::vector<std::string>;

class MeasDataFilePairTest : public TempDirTest {
protected:
    // tmp belongs to the base class, so it exists before this is built. Loops point paths at a
    // fresh folder for a case, since Read, LastDevice and DataLength go by it.
    PairPaths paths = PathsIn(tmp.Path());

    // Value n of a recording: 400.0, value n, n minutes after 09:00.
    static MeasDataElem V(int n) { return Value(400, 0, n, VkTime(Dec9(9, 0, 0).GetStdTimeSec() + 60 * n, 0)); }
    static std::string D(int n) { return Describe(V(n)); }
    // An upper bound below the lower one gives an empty list, as Vs(1, 0) does for the cases
    // without values.
    static std::vector<MeasDataElem> Vs(int from, int to)
    {
        std::vector<MeasDataElem> values;
        for (int n = from; n <= to; ++n)
            values.push_back(V(n));
        return values;
    }
    static Strings Ds(int from, int to)
    {
        Strings texts;
        for (int n = from; n <= to; ++n)
            texts.push_back(D(n));
        return texts;
    }

    // Opens a new reader on each call, so it shows what is in the files and not what a writer
    // remembers.
    Strings Read() { return ReadValues(*OpenReader(paths)); }
    MeasDataElem LastDevice()
    {
        MeasDataElem device;
        EXPECT_TRUE(OpenReader(paths)->FindLast(kMeasTagDevice, device));
        return device;
    }
    size_t DataLength() { return TempDir::Read(paths.data).size(); }
};

TEST_F(MeasDataFilePairTest, RingOfLimit120)
{
    auto pair = OpenWriter(paths, 120, false);
    CMeasDataFile* data = nullptr;
    ASSERT_TRUE(pair->GetFile(kMeasTagValue, data));
    MeasDataElem device = Device("Q1");
    ASSERT_TRUE(pair->Append(device));
    std::vector<uint32_t> starts;
    for (int n = 1; n <= 3; ++n) {
        MeasDataElem value = V(n);
        ASSERT_TRUE(pair->Append(value));
        // After an append the position is the end of the record, so 18 less is its start. With
        // limit 120, 0 + 84 and 18 + 84 stay below it but 36 + 84 reaches it, so the third value
        // goes to 0.
        starts.push_back(data->GetPosition() - 18);
    }
    EXPECT_EQ(starts, (std::vector<uint32_t>{0, 18, 0}));
    pair->Close();
    pair->CloseFiles();
    // The data end is the last four bytes of the device record, low byte first: 0x12 is 18, just
    // behind value 3 at offset 0. The device record was appended before the values, so closing has
    // to fill this in.
    EXPECT_EQ(ToHex(TempDir::Read(paths.dir).substr(25)), "12 00 00 00");
    EXPECT_EQ(uint32_t{LastDevice().Device().dataEnd}, 18u);
    // Reading starts at the data end with the older value 2 at 18, then goes on from the start
    // with value 3.
    EXPECT_EQ(Read(), (Strings{D(2), D(3)}));
}

TEST_F(MeasDataFilePairTest, ConformanceDataEndAfterTwoValues)
{
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), {}, Vs(1, 2));
    // The data end at the tail is 0x24, or 36: two values of 18 bytes.
    EXPECT_EQ(ToHex(TempDir::Read(paths.dir)),
              "01 02 00 03 00 02 00 51 31 00 00 00 00 00 C0 6C 40 32 00 00 00 00 00 00 00 24 00 00 00");
}

TEST_F(MeasDataFilePairTest, MebibyteRingWrapsBelowItsLimit)
{
    constexpr uint32_t kLimit = 1048576;
    // Records start at multiples of 18 below 1,048,576 - 84 = 1,048,492, which makes 58,250 of
    // them. Ten more overwrite the oldest ten, so value 11 is the first one left.
    const int records = 1048500 / 18 + 10;
    WriteRecording(paths, kLimit, false, Device("Q1"), {}, Vs(1, records));
    EXPECT_EQ(DataLength(), 1048500u);
    // The last record before the wrap starts at 1,048,482; the next one went to 0.
    EXPECT_EQ(uint32_t{LastDevice().Device().dataEnd}, 10u * 18);
    const Strings values = Read();
    ASSERT_EQ(values.size(), 1048500u / 18);
    EXPECT_EQ(values.front(), D(11));
    EXPECT_EQ(values.back(), D(records));
}

// Blocks write the same bytes as the records one by one, also across the
// ring's wrap and when a block starts or ends right at it.
TEST_F(MeasDataFilePairTest, BlocksWriteWhatSingleRecordsWrite)
{
    constexpr uint32_t kRingOfTen = 84 + 18 * 10;
    struct Case {
        uint32_t limit;
        int values;
        int block;
    };
    // In the ring of ten, blocks of 7 straddle the wrap, blocks of 10 end right at it, and one
    // block of 40 goes round four times. Nine values in blocks of 3 stay below it.
    const Case cases[] = {{kMeasNoSizeLimit, 25, 7}, {kRingOfTen, 25, 7}, {kRingOfTen, 25, 10},
                          {kRingOfTen, 40, 40},      {kRingOfTen, 9, 3},  {120, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", blocks of " + std::to_string(c.block));
        TempDir singles;
        const PairPaths single = PathsIn(singles.Path());
        WriteRecording(single, c.limit, false, Device("Q1"), {Channel(400, 0)}, Vs(1, c.values));

        // The cases reuse paths, so opening with false has to start both files afresh: the 450
        // bytes of values from the first case would otherwise show behind the 180 of the second.
        auto pair = OpenWriter(paths, c.limit, false);
        MeasDataElem device = Device("Q1");
        MeasDataElem channel = Channel(400, 0);
        ASSERT_TRUE(pair->Append(device));
        ASSERT_TRUE(pair->Append(channel));
        const std::vector<MeasDataElem> values = Vs(1, c.values);
        // The last block may be shorter: 25 values in blocks of 7 go in as 7, 7, 7 and 4.
        for (size_t at = 0; at < values.size(); at += size_t(c.block))
            ASSERT_TRUE(pair->Append(std::span(values).subspan(at, std::min(size_t(c.block), values.size() - at))));
        pair->Close();
        pair->CloseFiles();

        EXPECT_EQ(ToHex(TempDir::Read(paths.data)), ToHex(TempDir::Read(single.data)));
        EXPECT_EQ(ToHex(TempDir::Read(paths.dir)), ToHex(TempDir::Read(single.dir)));
        // The division rounds up, as a record may start anywhere below limit - 84: (180 + 17) / 18
        // gives 10 for the ring of ten, and (36 + 17) / 18 gives 2 for limit 120.
        const int kept = c.limit == kMeasNoSizeLimit ? c.values : std::min(c.values, int(c.limit - 84 + 17) / 18);
        EXPECT_EQ(Read(), Ds(c.values - kept + 1, c.values));
    }
}

TEST_F(MeasDataFilePairTest, BlockWithOtherThanValuesWritesNothing)
{
    auto pair = OpenWriter(paths, kMeasNoSizeLimit, false);
    const std::vector<MeasDataElem> block = {V(1), Channel(400, 0), V(2)};
    // The block starts with a proper value, so it must be checked as a whole before a byte is
    // written.
    EXPECT_FALSE(pair->Append(std::span(block)));
    pair->CloseFiles();
    EXPECT_EQ(DataLength(), 0u);
    EXPECT_EQ(TempDir::Read(paths.dir), "");
}

TEST_F(MeasDataFilePairTest, ReadOrderEachRecordOnce)
{
    struct Case {
        const char* what;
        uint32_t limit;
        uint16_t version;
        bool close;
        int count;
        Strings expected;
    };
    // A limit of 192 holds 6 records (at 0 to 90) before wrapping.
    const Case cases[] = {
        {"closed, never wrapped", kMeasNoSizeLimit, 2, true, 4, Ds(1, 4)},
        {"closed, wrapped", 192, 2, true, 10, Ds(5, 10)},
        {"unclosed, never wrapped", kMeasNoSizeLimit, 2, false, 3, Ds(1, 3)},
        {"unclosed, wrapped", 192, 2, false, 10, Ds(5, 10)},
        {"version 1 reads the file from its start", kMeasNoSizeLimit, 1, true, 3, Ds(1, 3)},
        {"no value", kMeasNoSizeLimit, 2, true, 0, {}},
        {"unclosed, no value", kMeasNoSizeLimit, 2, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        paths = PathsIn(folder.Path());
        // Ten values at limit 192: 7 to 10 overwrite 1 to 4 at offsets 0 to 54, which leaves 5 and
        // 6 at 72 and 90 as the oldest. An unclosed recording has to read in the same order
        // although no data end was stored.
        WriteRecording(paths, c.limit, false, Device("Q1", 3, c.version), {}, Vs(1, c.count), c.close);
        EXPECT_EQ(Read(), c.expected);
    }
}

TEST_F(MeasDataFilePairTest, DamagedFilesEndReadingInBounds)
{
    struct Case {
        const char* what;
        uint32_t dataEnd;
        std::string tail;  // appended to DATA.kqv
        Strings expected;
    };
    const Case cases[] = {
        {"data end beyond the file", 0x7FFFFFF0, "", Ds(1, 3)},
        {"data end beyond any seek", 0xFFFFFFF0, "", Ds(1, 3)},
        {"a short record at the end reads as the end", 54, Hex("04 90 01 01"), Ds(1, 3)},
        {"garbage at the end", 54, std::string(40, '\x01'), Ds(1, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        paths = PathsIn(folder.Path());
        WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), {}, Vs(1, 3));
        MeasDataElem device = LastDevice();
        device.Device().dataEnd = c.dataEnd;
        // The values are saved before the writer reopens the pair, and are put back below with the
        // tail. Only the device record with its altered data end is written anew.
        const std::string data = TempDir::Read(paths.data);
        {
            auto writer = OpenWriter(paths, kMeasNoSizeLimit, false);
            ASSERT_TRUE(writer->Append(device));
            writer->CloseFiles();
        }
        folder.Write("DEV3DATA.kqv", data + c.tail);
        EXPECT_EQ(Read(), c.expected);
    }
}

TEST_F(MeasDataFilePairTest, WithoutDeviceRecordNoValue)
{
    auto writer = OpenWriter(paths, kMeasNoSizeLimit, false);
    MeasDataElem value = V(1);
    // The append itself succeeds; it is the reading that needs a device record.
    ASSERT_TRUE(writer->Append(value));
    writer->CloseFiles();
    EXPECT_EQ(Read(), Strings{});
}

TEST_F(MeasDataFilePairTest, TwoRecordings)
{
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("first", 3), {Channel(400, 0), Channel(400, 1)}, Vs(1, 2));
    WriteRecording(paths, kMeasNoSizeLimit, true, Device("second", 3), {Channel(401, 0)}, Vs(3, 4));

    auto reader = OpenReader(paths);
    EXPECT_EQ(LastDevice().DeviceName(), "second");
    Strings channels;
    MeasDataElem channel;
    for (bool ok = reader->ReadFirst(kMeasTagChannel, channel); ok; ok = reader->ReadNext(kMeasTagChannel, channel))
        channels.push_back(std::to_string(channel.Channel().type) + "." + std::to_string(channel.Channel().index));
    EXPECT_EQ(channels, (Strings{"400.0", "400.1", "401.0"}));
    // This is not the number of channel records: the loop above read three.
    EXPECT_EQ(reader->GetChannelCount(), 2u);
    EXPECT_EQ(Read(), Ds(1, 4));

    std::vector<bool> cursor;
    // The handler writes into a local vector, so the previous one must be back in place before the
    // test ends.
    const plat::WaitCursorHandler previous = plat::SetWaitCursorHandler([&](bool shown) { cursor.push_back(shown); });
    VkTime first, last;
    EXPECT_EQ(reader->GetTimeRange(first, last), 4u);
    plat::SetWaitCursorHandler(previous);
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(first.GetStdTimeSec(), Dec9(9, 1, 0).GetStdTimeSec());
    EXPECT_EQ(last.GetStdTimeSec(), Dec9(9, 4, 0).GetStdTimeSec());
}

TEST_F(MeasDataFilePairTest, AppendAfterClosedAndUnclosedRecordings)
{
    struct Case {
        const char* what;
        uint32_t limit;
        bool close;
        int first;          // values of the first recording: 1..first
        Strings expected;   // after a second recording of 20..21
    };
    // Limit 120: a record whose position plus 84 reaches 120 goes to the start.
    const Case cases[] = {
        {"closed, never wrapped", kMeasNoSizeLimit, true, 3, Strings{D(1), D(2), D(3), D(20), D(21)}},
        {"unclosed, below the wrap point: behind the last record", kMeasNoSizeLimit, false, 3,
         Strings{D(1), D(2), D(3), D(20), D(21)}},
        {"closed, wrapped", 120, true, 3, Strings{D(20), D(21)}},
        {"unclosed, at the wrap point: behind the newest value", 120, false, 3, Strings{D(20), D(21)}},
        {"unclosed, at the wrap point, newest in the middle", 192, false, 9, Strings{D(6), D(7), D(8), D(9), D(20), D(21)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        paths = PathsIn(folder.Path());
        WriteRecording(paths, c.limit, false, Device("Q1"), {}, Vs(1, c.first), c.close);
        // In the last case value 9 lies at offset 36, so 20 and 21 go to 54 and 72 over values 4
        // and 5, and value 6 at 90 becomes the oldest.
        WriteRecording(paths, c.limit, true, Device("Q1"), {}, Vs(20, 21));
        EXPECT_EQ(Read(), c.expected);
    }
}

TEST_F(MeasDataFilePairTest, UnclosedNeverWrappedContinuesAt54)
{
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), {}, Vs(1, 3), false);
    EXPECT_EQ(uint32_t{LastDevice().Device().dataEnd}, kMeasDataEndOpen);
    EXPECT_EQ(Read(), Ds(1, 3));
    auto writer = OpenWriter(paths, kMeasNoSizeLimit, true);
    CMeasDataFile* data = nullptr;
    // Nothing has been appended yet, so this is the position that opening chose: behind three
    // records of 18 bytes.
    writer->GetFile(kMeasTagValue, data);
    EXPECT_EQ(data->GetPosition(), 54u);
}

TEST_F(MeasDataFilePairTest, FileWithoutLimitWrapsBelowTwoGibibytes)
{
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), {}, Vs(1, 1));
    auto writer = OpenWriter(paths, kMeasNoSizeLimit, true);
    CMeasDataFile* data = nullptr;
    writer->GetFile(kMeasTagValue, data);
    // One below the position at which a record wraps: the first append still goes there, and only
    // the second returns to 0 and ends at 18.
    const uint32_t lastBeforeWrap = kMeasLargestPosition - kMeasWrapMargin - 1;
    data->Seek(int32_t(lastBeforeWrap), CFile::begin);  // a sparse file
    MeasDataElem value = V(2);
    ASSERT_TRUE(writer->Append(value));
    EXPECT_EQ(data->GetPosition(), lastBeforeWrap + 18);
    ASSERT_TRUE(writer->Append(value));
    EXPECT_EQ(data->GetPosition(), 18u);
    writer->CloseFiles();
}

TEST_F(MeasDataFilePairTest, SmallCases)
{
    MeasDataFilePair empty;
    EXPECT_EQ(empty.GetFileName(), "NO DATA FILE");
    EXPECT_EQ(empty.GetChannelCount(), 0u);
    MeasDataElem element;
    EXPECT_FALSE(empty.ReadFirst(kMeasTagValue, element));
    EXPECT_FALSE(empty.Append(element));

    auto writer = OpenWriter(paths, kMeasNoSizeLimit, false);
    // An element without content is refused, and so is 3 as a tag; neither attempt leaves a byte
    // in the DATA file.
    MeasDataElem none;
    EXPECT_FALSE(writer->Append(none));
    CMeasDataFile* file = nullptr;
    EXPECT_FALSE(writer->GetFile(3, file));
    EXPECT_EQ(writer->GetFileName(), "DEV3DATA.kqv");
    writer->CloseFiles();
    EXPECT_EQ(DataLength(), 0u);
}

TEST(MeasDataPairNamesTest, EitherNameGivesBoth)
{
    struct Case {
        std::string path;
        std::optional<MeasDataPairNames> names;
    };
    // The first match anywhere in the path decides. In the third case that is the folder, so the
    // DIR name is the text before it plus DIR.kqv, and the whole path stands as the DATA name.
    const Case cases[] = {
        {"/d/DEV3DATA.kqv", MeasDataPairNames{"/d/DEV3DIR.kqv", "/d/DEV3DATA.kqv"}},
        {"/d/DEV3DIR.kqv", MeasDataPairNames{"/d/DEV3DIR.kqv", "/d/DEV3DATA.kqv"}},
        {"/DATA.kqv/DEV3DIR.kqv", MeasDataPairNames{"/DIR.kqv", "/DATA.kqv/DEV3DIR.kqv"}},  // first occurrence
        {"/d/DEV3data.kqv", std::nullopt},  // case matters
        {"/d/DEV3.kqv", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<MeasDataPairNames> names = PairNames(c.path);
        // Stops the test on a mismatch, so c.names is not dereferenced below while it is empty.
        ASSERT_EQ(names.has_value(), c.names.has_value()) << c.path;
        if (names) {
            EXPECT_EQ(names->dir, c.names->dir) << c.path;
            EXPECT_EQ(names->data, c.names->data) << c.path;
        }
    }
}

}  // namespace
