// Deliveries of a fetch that starts over: what repeats the newest stored
// records is left out, everything from the first difference on is appended.

#include "KORPROJECT/measdata/RepeatedValues.h"
#include "KORPROJECT/measdata/tests/MeasDataTestSupport.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace repeats {

using namespace measdata::testing;
using plat::testing::TempDirTest;
using Numbers = std::vector<int>;

// Room for ten value records of 18 bytes on top of 84, so of 14 stored values the ring keeps 5 to
// 14.
constexpr uint32_t kRingOfTen = 84 + 18 * 10;

// Value n of channel 400/0 at minute n; channel 401/2 keeps its number + 1000
// with the minute of n.
MeasDataElem V(int n)
{
    // The remainder of a negative n stays negative, so -3 lies three minutes before 9:00, as after
    // a clock set back. 1002 gets minute 2, the same as value 2 of the other channel.
    const int minute = n % 1000;
    return Value(n >= 1000 ? 401 : 400, n >= 1000 ? 2 : 0, n, VkTime(Dec9(9, 0, 0).GetStdTimeSec() + 60 * minute, 0));
}

std::vector<MeasDataElem> Vs(const Numbers& numbers)
{
    std::vector<MeasDataElem> values;
    for (int n : numbers)
        values.push_back(V(n));
    return values;
}

Numbers Range(int from, int to)
{
    Numbers numbers;
    for (int n = from; n <= to; ++n)
        numbers.push_back(n);
    return numbers;
}

Numbers Join(std::initializer_list<Numbers> parts)
{
    Numbers all;
    for (const Numbers& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class RepeatedValuesTest : public TempDirTest {
protected:
    PairPaths paths = PathsIn(tmp.Path());

    // Stores the values, then hands the deliveries over and gives the values
    // a reader finds, oldest first.
    Numbers Deliver(uint32_t limit, const Numbers& stored, const std::vector<Numbers>& deliveries)
    {
        // The last argument leaves out Close(), so the append below takes up a recording that was
        // not closed.
        WriteRecording(paths, limit, false, Device("Q1"), {Channel(400, 0)}, Vs(stored), false);
        // Append mode keeps the stored values; a plain open would truncate them and leave nothing
        // to compare the deliveries with.
        auto pair = OpenWriter(paths, limit, true);
        MeasDataElem device = Device("Q1");
        EXPECT_TRUE(pair->Append(device));
        // One object takes all the deliveries, because a repeat can begin in one and be settled
        // only in a later one.
        RepeatedValues repeats(*pair);
        for (const Numbers& delivery : deliveries) {
            const std::vector<MeasDataElem> values = Vs(delivery);
            EXPECT_TRUE(repeats.Append(std::span<const MeasDataElem>(values)));
        }
        pair->Close();
        pair->CloseFiles();
        Numbers read;
        // The text is type.index=value@seconds; stoi() starts after the equals sign and stops at
        // the @, which leaves the n given to V().
        for (const std::string& value : ReadValues(*OpenReader(paths)))
            read.push_back(std::stoi(value.substr(value.find('=') + 1)));
        return read;
    }
};

TEST_F(RepeatedValuesTest, LeadingRepeatsOfTheNewestAreLeftOut)
{
    struct Case {
        const char* what;
        uint32_t limit;
        Numbers stored;
        std::vector<Numbers> deliveries;
        Numbers expected;
    };
    const Numbers stored = Range(1, 10);
    // A leading run counts as a repeat only if it reaches the newest stored value. With 1 to 10
    // stored, 8 to 12 adds just 11 and 12, while 3, 4, 5, 99 breaks off before 10 and is added
    // whole, even when split after 4. In -3, 9, 10 the first value already differs, so 9 and 10
    // are stored twice. The wrapped ring holds 5 to 14: 8 to 14 are left out, and 15 and 16 push
    // out 5 and 6.
    const Case cases[] = {
        {"nothing stored", kMeasNoSizeLimit, {}, {Range(1, 4), Range(5, 6)}, Range(1, 6)},
        {"new values only", kMeasNoSizeLimit, stored, {Range(11, 14)}, Range(1, 14)},
        {"a re-sent block", kMeasNoSizeLimit, stored, {Range(8, 12)}, Range(1, 12)},
        {"a fetch over again, in several deliveries", kMeasNoSizeLimit, stored,
         {Range(1, 4), Range(5, 8), Range(9, 12), Range(13, 14)}, Range(1, 14)},
        {"the whole repeat in one delivery, nothing new", kMeasNoSizeLimit, stored, {Range(1, 10)}, stored},
        {"a repeat cut short and begun again", kMeasNoSizeLimit, stored,
         {Range(1, 4), Range(1, 6), Range(7, 12)}, Range(1, 12)},
        {"a run that does not end with the newest is new", kMeasNoSizeLimit, stored, {{3, 4, 5, 99}},
         Join({stored, {3, 4, 5, 99}})},
        {"the same, over two deliveries", kMeasNoSizeLimit, stored, {{3, 4}, {5, 99}},
         Join({stored, {3, 4, 5, 99}})},
        {"a clock set back loses nothing", kMeasNoSizeLimit, stored, {{-3, -2}, {-1, 11}},
         Join({stored, {-3, -2, -1, 11}})},
        {"older values first, then the repeat", kMeasNoSizeLimit, stored, {{-3, 9, 10}},
         Join({stored, {-3, 9, 10}})},
        {"two channels of one minute", kMeasNoSizeLimit, {1, 1001, 2, 1002}, {{1002, 3, 1003}},
         {1, 1001, 2, 1002, 3, 1003}},
        {"a ring that wrapped", kRingOfTen, Range(1, 14), {Range(8, 12), Range(13, 16)}, Range(7, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Deliver(c.limit, c.stored, c.deliveries), c.expected);
    }
}

}  // namespace repeats
