// Figures of the measurement data files and their exports: value records
// appended (one by one and in blocks of 40) and read per second, next to
// fwrite and fread of the same record bytes in the same folder, and the
// throughput of the text export and the ".pqi" export of a recording of one
// million values.
#include "KORPROJECT/measdata/ExportSeparators.h"
#include "KORPROJECT/measdata/MeasDataCommands.h"
#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/measdata/MeasDataUi.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/testing/BenchArgs.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/result/VkResultValue.h"
#include "VASKO32/result/VkResultValueType.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: bench_measdata\n"
    "  Appends and reads one million value records in a temporary folder, next to fwrite and\n"
    "  fread of the same bytes, and exports them as text and as .pqi; prints the figures.\n"
    "  No options.\n";

// Must be a multiple of the block size, as Record always appends whole blocks: 1000000 / 40 =
// 25000 blocks.
constexpr int kValues = 1000000;
constexpr int kChannels = 3;
// The printed labels and the help text of the figures name 40 literally, so they change with it.
constexpr int kBlock = 40;
constexpr int kTurns = 3;
// Size limit of the data file in the ring figures: 1024 * 1024 bytes, 1 MiB.
constexpr uint32_t kRing = 1048576;

using Clock = std::chrono::steady_clock;

// The steady clock never goes back, so setting the system time during a run cannot spoil a figure.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Result value for the recorded channels, type 400 with indexes 0-2. It is registered in main,
// which keeps the benchmark independent of the program's own result classes.
class BenchVoltage : public VkBaseResultValue {
    ZEB_DECLARE_CLASS(BenchVoltage)
public:
    VkQuantity* MakeQuantity() override { return new VkQuantity(6011, 0); }
    std::string GetStrChar(int kind) override
    {
        // The low byte of the id is the index: 400.2 gives 2 % 3 + 1, "L3".
        const std::string phase = "L" + std::to_string((ID() & 0xFF) % 3 + 1);
        return kind == 0 ? phase : kind == 3 ? "SLOWVOLT" + phase : "";
    }
};
ZEB_IMPLEMENT_SERIAL(BenchVoltage, VkBaseResultValue, CRuntimeClass::kNoSchema)

class BenchProgress : public MeasDataProgress {
public:
    // The progress calls do nothing, so the export figures hold no time for drawing a window.
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetTitle(const std::string&) override {}
    void Show() override {}
    void Hide() override {}
    void StepIt() override {}
};

// Answers the export's questions at once instead of showing dialogs: the file is the path given to
// the constructor, the period everything from the first to the last value.
class BenchUi : public MeasDataUi {
public:
    explicit BenchUi(std::string path) : m_path(std::move(path)) {}
    std::optional<std::string> ChooseFile(const std::string&, const std::string&) override { return m_path; }
    std::optional<Period> ChoosePeriod(const VkTime& first, const VkTime& last, uint32_t) override
    {
        return Period{first, last};
    }
    std::unique_ptr<MeasDataProgress> CreateProgress() override { return std::make_unique<BenchProgress>(); }

private:
    std::string m_path;
};

// Creates an empty pair in the folder. The limit applies to the data file alone; the directory
// file may always grow.
std::unique_ptr<MeasDataFilePair> Writer(const std::string& folder, uint32_t limit)
{
    const unsigned flags = CFile::modeReadWrite | CFile::modeCreate | CFile::shareDenyNone;
    return std::make_unique<MeasDataFilePair>(
        std::make_unique<CMeasDataFile>((folder + "/DEV3DIR.kqv").c_str(), flags, kMeasNoSizeLimit),
        std::make_unique<CMeasDataFile>((folder + "/DEV3DATA.kqv").c_str(), flags, limit));
}

// Three values in a row, one per channel, share a second. For n = 7 that is index 1, 230.0 + 7 *
// 0.25 = 231.75 and second 1796800000 + 2; the voltages repeat every 100 values.
MeasDataElem NumberedValue(int n)
{
    MeasDataElem value(kMeasTagValue);
    value.Value() = {400, uint8_t(n % kChannels), 230.0 + (n % 100) * 0.25, 1796800000u + uint32_t(n / kChannels), 0};
    return value;
}

// Appends a recording of kValues values, one by one or in blocks, and returns
// the seconds it took.
double Record(const std::string& folder, uint32_t limit, int block)
{
    auto pair = Writer(folder, limit);
    MeasDataElem device(kMeasTagDevice);
    // The exports name their files after this device; main looks for "Q1 - Spannung.txt" and
    // "Q1.pqi".
    device.DeviceName() = "Q1";
    device.Device().nominalVoltage = 230.0;
    device.Device().nominalFrequency = 50;
    pair->Append(device);
    for (uint8_t index = 0; index < kChannels; ++index) {
        MeasDataElem channel(kMeasTagChannel);
        channel.Channel() = {400, index, 600};
        pair->Append(channel);
    }
    // Allocated once before the clock starts and refilled for each block.
    std::vector<MeasDataElem> values(static_cast<size_t>(block), MeasDataElem(kMeasTagValue));
    const auto start = Clock::now();
    for (int n = 0; n < kValues; n += block) {
        for (int i = 0; i < block; ++i)
            values[size_t(i)] = NumberedValue(n + i);
        // A block of 1 takes the overload for a single element, so that "one by one" measures that
        // call and not a span of length 1.
        if (block == 1)
            pair->Append(values.front());
        else
            pair->Append(std::span(values));
    }
    // Taken before the pair is closed; the figure holds the appends and the making of the values.
    const double seconds = SecondsSince(start);
    pair->Close();
    pair->CloseFiles();
    return seconds;
}

double ReadAll(const std::string& folder, int& count)
{
    MeasDataFilePair pair;
    // Opening stays outside the time; only the walk over the value records is measured.
    pair.OpenForReading({folder + "/DEV3DIR.kqv", folder + "/DEV3DATA.kqv"});
    const auto start = Clock::now();
    MeasDataElem value;
    count = 0;
    for (bool ok = pair.ReadFirst(kMeasTagValue, value); ok; ok = pair.ReadNext(kMeasTagValue, value))
        ++count;
    return SecondsSince(start);
}

// fwrite of kValues records of the value record's size, one call each, and
// the close that flushes them.
double FwriteRecords(const std::string& path)
{
    // The content is arbitrary; only the size has to match a value record.
    const std::string record(kMeasValueRecordSize, '\x04');
    const auto start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    for (int n = 0; n < kValues; ++n)
        std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
    return SecondsSince(start);
}

// fread of a file's records, one call each.
double FreadRecords(const std::string& path, int& count)
{
    char record[kMeasValueRecordSize];
    count = 0;
    const auto start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    // A short read ends the loop, so an incomplete record at the end is not counted.
    while (std::fread(record, 1, sizeof record, file) == sizeof record)
        ++count;
    std::fclose(file);
    return SecondsSince(start);
}

// "what: A records/s, reference: B records/s, ratio X"
void PrintRatio(const char* what, double seconds, const char* reference, double referenceSeconds, double count)
{
    // Here the ratio compares rates, so more is better: 2 s against a reference of 1 s for the
    // same count gives 0.5.
    const double rate = count / seconds;
    const double referenceRate = count / referenceSeconds;
    std::printf("%s: %.0f records/s, %s: %.0f records/s, ratio %.3f\n", what, rate, reference, referenceRate,
                rate / referenceRate);
}

void PrintRate(const char* what, double count, double seconds, double bytes = 0)
{
    std::printf("%-40s %12.0f records/s", what, count / seconds);
    // Without a size the throughput column is left out. MB means 1e6 bytes here, unlike the ring's
    // MiB.
    if (bytes > 0)
        std::printf("  %8.1f MB/s", bytes / seconds / 1e6);
    std::printf("  (%.3f s)\n", seconds);
}

}  // namespace

int main(int argc, char** argv)
{
    plat::testing::TakeNoOptions(argc, argv, kUsage);
    // Any message is answered with OK at once, so a run never waits for a click.
    plat::SetMessageBoxHandler([](const std::string&, const std::string&, uint32_t) { return IDOK; });
    // Covers ids 400.0 to 400.2, the channels that Record writes, and has to be there before the
    // exports ask for their texts.
    VkResultValue::RegisterSequence(new VkResultValueTypeSequence(400u << 16, (400u << 16) | 2, &BenchVoltage::runtimeClass));
    measdata::PinExportSeparators(".", ":", ",");

    // Lives until main ends, since it holds the fwrite reference and the recording that the
    // reading and export figures use.
    plat::testing::TempDir folder;
    const std::string plain = folder.File("fwrite.bin");
    // Block appends and reads are quick: the fastest of a few turns with their
    // references speaks for what the files cost, whatever else the machine does.
    double fwriting = 1e9, blocksInRing = 1e9, blocks = 1e9;
    for (int turn = 0; turn < kTurns; ++turn) {
        fwriting = std::min(fwriting, FwriteRecords(plain));
        // Each recording gets a fresh folder that is deleted after the turn, so the recordings do
        // not pile up.
        plat::testing::TempDir ring;
        blocksInRing = std::min(blocksInRing, Record(ring.Path(), kRing, kBlock));
        plat::testing::TempDir noLimit;
        blocks = std::min(blocks, Record(noLimit.Path(), kMeasNoSizeLimit, kBlock));
    }
    {
        plat::testing::TempDir ring;
        PrintRatio("append one by one, 1 MiB ring", Record(ring.Path(), kRing, 1), "fwrite", fwriting, kValues);
    }
    PrintRatio("append blocks of 40, 1 MiB ring", blocksInRing, "fwrite", fwriting, kValues);
    // This recording stays in the outer folder: ReadAll and both exports below work on it, so it
    // must come before them.
    PrintRatio("append one by one", Record(folder.Path(), kMeasNoSizeLimit, 1), "fwrite", fwriting, kValues);
    PrintRatio("append blocks of 40", blocks, "fwrite", fwriting, kValues);

    // Far above any real time, so the first turn's result replaces it.
    double reading = 1e9, freading = 1e9;
    int count = 0, freadCount = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        freading = std::min(freading, FreadRecords(plain, freadCount));
        reading = std::min(reading, ReadAll(folder.Path(), count));
    }
    // The fread time is scaled to the number of records that were read from the pair, so both
    // rates refer to the same count.
    PrintRatio("read", reading, "fread", freading * count / freadCount, count);

    BenchUi ui(folder.Path() + "/DEV3DATA.kqv");
    auto start = Clock::now();
    measdata::OnExportAscii(ui);
    double seconds = SecondsSince(start);
    // file_size throws if the file is missing, so an export that wrote nothing ends the run
    // instead of printing a figure.
    PrintRate("text export", kValues, seconds, double(std::filesystem::file_size(folder.File("Q1 - Spannung.txt"))));

    start = Clock::now();
    measdata::OnExportPQ(ui, "TALMIR Q Manager bench");
    seconds = SecondsSince(start);
    PrintRate(".pqi export", kValues, seconds, double(std::filesystem::file_size(folder.File("Q1.pqi"))));

    VkResultValue::UnregisterAll();
    return 0;
}
