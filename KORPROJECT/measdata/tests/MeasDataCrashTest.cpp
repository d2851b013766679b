#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/measdata/tests/MeasDataTestSupport.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/testing/UniqueFd.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace measdata::testing;
using plat::testing::TempDir;

constexpr uint32_t kRingOfTen = 84 + 18 * 10;  // ten records, then the start again
constexpr int kRecordsAtMost = 1000000;       // a child whose parent is gone ends by itself

MeasDataElem Numbered(int n) { return Value(400, 0, n, VkTime(Dec9(9, 0, 0).GetStdTimeSec() + n, 0)); }

std::vector<double> ReadNumbers(const PairPaths& paths)
{
    std::vector<double> numbers;
    auto pair = OpenReader(paths);
    MeasDataElem element;
    for (bool ok = pair->ReadFirst(kMeasTagValue, element); ok && numbers.size() < 100000;
         ok = pair->ReadNext(kMeasTagValue, element))
        numbers.push_back(double{element.Value().value});
    return numbers;
}

// Runs in the child: a recording in blocks of that many values (one by one
// for 1) that reports the number of each block's last value.
[[noreturn]] void RecordUntilKilled(const PairPaths& paths, uint32_t limit, int block, int report)
{
    auto pair = OpenWriter(paths, limit, false);
    MeasDataElem device = Device("Q1");
    MeasDataElem channel = Channel(400, 0);
    pair->Append(device);
    pair->Append(channel);
    std::vector<MeasDataElem> values(static_cast<size_t>(block), MeasDataElem(kMeasTagValue));
    for (int n = block; n <= kRecordsAtMost; n += block) {
        for (int i = 0; i < block; ++i)
            values[size_t(i)] = Numbered(n - block + 1 + i);
        const bool appended = block == 1 ? pair->Append(values.front()) : pair->Append(std::span(values));
        if (!appended)
            _exit(2);
        if (!plat::testing::WriteAll(report, std::string(reinterpret_cast<const char*>(&n), sizeof n)))
            _exit(3);
    }
    _exit(0);
}

// The child is killed once it has made `count` reports; returns the last
// number it reported.
int KillAfter(const PairPaths& paths, uint32_t limit, int block, int count)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    plat::testing::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        readEnd.Close();
        RecordUntilKilled(paths, limit, block, writeEnd.Get());
    }
    writeEnd.Close();
    const std::string reports = plat::testing::ReadFor(readEnd.Get(), sizeof(int) * count, 20000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    int last = 0;
    if (reports.size() >= sizeof last)
        std::memcpy(&last, reports.data() + reports.size() - sizeof last, sizeof last);
    return last;
}

TEST(MeasDataCrashTest, KilledRecordingReadsBackAndAppendContinues)
{
    struct Case {
        uint32_t limit;
        int block;
        int killAfter;  // reports
    };
    const Case cases[] = {{kMeasNoSizeLimit, 1, 1}, {kMeasNoSizeLimit, 1, 7},  {kMeasNoSizeLimit, 1, 300},
                          {kRingOfTen, 1, 9},        {kRingOfTen, 1, 23},       {kRingOfTen, 1, 300},
                          {kMeasNoSizeLimit, 40, 1}, {kMeasNoSizeLimit, 40, 50}, {kRingOfTen, 7, 3},
                          {kRingOfTen, 40, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", blocks of " + std::to_string(c.block) + ", killed after " +
                     std::to_string(c.killAfter));
        TempDir folder;
        const PairPaths paths = PathsIn(folder.Path());
        const int reported = KillAfter(paths, c.limit, c.block, c.killAfter);
        ASSERT_EQ(reported, c.block * c.killAfter);

        // The child runs on while the reports travel, so it dies at any point
        // after them, also inside a block. Whole records only: oldest first,
        // each once, at least up to the last reported value; a ring keeps its
        // last ten.
        const std::vector<double> numbers = ReadNumbers(paths);
        ASSERT_FALSE(numbers.empty());
        const int newest = int(numbers.back());
        EXPECT_GE(newest, reported);
        const int kept = c.limit == kRingOfTen ? std::min(newest, 10) : newest;
        std::vector<double> expected;
        for (int n = newest - kept + 1; n <= newest; ++n)
            expected.push_back(n);
        EXPECT_EQ(numbers, expected);

        WriteRecording(paths, c.limit, true, Device("Q1"), {Channel(400, 0)},
                       {Numbered(newest + 1), Numbered(newest + 2)});
        expected.push_back(newest + 1);
        expected.push_back(newest + 2);
        if (c.limit == kRingOfTen && expected.size() > 10)
            expected.erase(expected.begin(), expected.end() - 10);
        EXPECT_EQ(ReadNumbers(paths), expected);
    }
}

}  // namespace
