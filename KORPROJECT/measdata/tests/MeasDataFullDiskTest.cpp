// Writes the disk refuses: the append says so with the system's error, the
// bytes it tore are written over by the next append, and every value an
// append took reads back.

#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/measdata/tests/MeasDataTestSupport.h"
#include "PLATFORM/files/FileException.h"
#include "PLATFORM/testing/FileSizeLimit.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fulldisk {

using namespace measdata::testing;
using plat::testing::TempDir;
using plat::testing::TempDirTest;
using Strings = std::vector<std::string>;

constexpr uint32_t kRecord = 18;
constexpr uint32_t kRingOfTen = 84 + kRecord * 10;

MeasDataElem V(int n) { return Value(400, 0, n, VkTime(Dec9(9, 0, 0).GetStdTimeSec() + 60 * n, 0)); }

Strings Ds(std::vector<int> numbers)
{
    Strings texts;
    for (int n : numbers)
        texts.push_back(Describe(V(n)));
    return texts;
}

Strings Range(int from, int to)
{
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n)
        numbers.push_back(n);
    return Ds(numbers);
}

// A DATA file whose next write, once armed, stops after `keep` bytes as a
// full disk stops it, wherever in the file that is.
class TearingFile : public CMeasDataFile {
public:
    using CMeasDataFile::CMeasDataFile;
    void Write(const void* buffer, unsigned count) override
    {
        if (!m_tearAfter) {
            CMeasDataFile::Write(buffer, count);
            return;
        }
        const unsigned keep = std::min(*m_tearAfter, count);
        m_tearAfter.reset();
        CMeasDataFile::Write(buffer, keep);
        throw CFileException(CFileException::diskFull, ENOSPC, GetFilePath());
    }
    void TearNextWriteAfter(unsigned keep) { m_tearAfter = keep; }

private:
    std::optional<unsigned> m_tearAfter;
};

class MeasDataFullDiskTest : public TempDirTest {
protected:
    PairPaths paths = PathsIn(tmp.Path());
    Strings Read() { return ReadValues(*OpenReader(paths)); }
    size_t DataLength() { return TempDir::Read(paths.data).size(); }
};

// A file-size limit stops the write of value 56 after 10 of its bytes, alone
// or as the last of a block whose others fit.
TEST_F(MeasDataFullDiskTest, AppendAfterTheLimitStartsWhereTheTornRecordBegan)
{
    for (int block : {1, 4}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        auto pair = OpenWriter(paths, kMeasNoSizeLimit, false);
        MeasDataElem device = Device("Q1");
        ASSERT_TRUE(pair->Append(device));
        int next = 1;
        {
            const plat::testing::FileSizeLimit limit(56 * kRecord - 8);
            ASSERT_TRUE(limit.IsSet());
            for (bool taken = true; taken; next += block) {
                std::vector<MeasDataElem> values;
                for (int n = next; n < next + block; ++n)
                    values.push_back(V(n));
                taken = pair->Append(std::span<const MeasDataElem>(values));
                ASSERT_TRUE(taken || next + block - 1 == 56) << "refused at " << next;
            }
            EXPECT_EQ(pair->DataWriteError(), EFBIG);
        }
        // The torn bytes ended the file: they go, the whole records stay.
        EXPECT_EQ(DataLength(), 55 * kRecord);

        std::vector<MeasDataElem> rest;
        for (int n = 56; n <= 60; ++n)
            rest.push_back(V(n));
        ASSERT_TRUE(pair->Append(std::span<const MeasDataElem>(rest)));
        EXPECT_EQ(pair->DataWriteError(), 0);
        pair->Close();
        pair->CloseFiles();
        EXPECT_EQ(Read(), Range(1, 60));
    }
}

// In a ring that has wrapped, the torn record lies before older ones: they
// stay, and the next value takes the torn one's place.
TEST_F(MeasDataFullDiskTest, TornRecordInsideARingKeepsTheOlderOnesBehindIt)
{
    const unsigned flags = CFile::modeReadWrite | CFile::modeCreate | CFile::shareDenyNone;
    auto data = std::make_unique<TearingFile>(paths.data.c_str(), flags, kRingOfTen);
    TearingFile& tearing = *data;
    MeasDataFilePair pair(std::make_unique<CMeasDataFile>(paths.dir.c_str(), flags, kMeasNoSizeLimit), std::move(data));
    MeasDataElem device = Device("Q1");
    ASSERT_TRUE(pair.Append(device));
    for (int n = 1; n <= 14; ++n) {
        MeasDataElem value = V(n);
        ASSERT_TRUE(pair.Append(value));
    }
    ASSERT_EQ(DataLength(), 10 * kRecord);  // 11-14 at the start, 5-10 behind them

    tearing.TearNextWriteAfter(5);
    MeasDataElem refused = V(15);
    EXPECT_FALSE(pair.Append(refused));
    EXPECT_EQ(pair.DataWriteError(), ENOSPC);
    EXPECT_EQ(DataLength(), 10 * kRecord);
    EXPECT_EQ(tearing.GetPosition(), 4 * kRecord);

    MeasDataElem taken = V(16);
    ASSERT_TRUE(pair.Append(taken));
    pair.Close();
    pair.CloseFiles();
    EXPECT_EQ(Read(), Ds({6, 7, 8, 9, 10, 11, 12, 13, 14, 16}));
}

}  // namespace fulldisk
