// Figures of a whole device: how long its parameter file takes to write and
// to read, how long its parameter text takes to write and read back, and how
// many measured values per second reach its 141 channels, with the value log
// off and on. Prints; not a test.
#include "Lib/device/ValueLog.h"
#include "Lib/tests/DeviceFixture.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/BenchArgs.h"
#include "PLATFORM/testing/ScopedCurrentFolder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/channel/VkChannel.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kUsage =
    "usage: bench_device_model\n"
    "  Times a whole device's parameter file and parameter text, written and read, and the\n"
    "  measured values per second that reach its channels with the value log off and on.\n"
    "  No options.\n";

constexpr int kRounds = 20;
constexpr int kRecordsPerChannel = 200;

// Milliseconds per run of the job, over kRounds runs.
double MsPerRun(const std::function<void()>& job)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kRounds; ++i)
        job();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kRounds;
}

// One 12-byte record of the channel's id: PNU, sub-index, the value, then
// the time of the reference record.
std::string Record(uint32_t id, float value)
{
    std::string record(12, '\0');
    record[0] = static_cast<char>(id >> 16);
    record[1] = static_cast<char>(id >> 24);
    record[2] = static_cast<char>(id);
    std::memcpy(&record[3], &value, sizeof value);
    record.replace(7, 5, devicetest::kVoltageL1.substr(7, 5));
    return record;
}

// Values per second that one report of kRecordsPerChannel records per channel delivers.
double ValuesPerSecond(devicetest::TestDevice& device, devicetest::RecordCfg& cfg)
{
    std::string records;
    for (VkChannel* channel : *device.GetActiveChannelList())
        for (int i = 0; i < kRecordsPerChannel; ++i)
            records += Record(channel->GetID(), static_cast<float>(i));
    const Clock::time_point start = Clock::now();
    cfg.Records().Collect(records);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(records.size() / 12) / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    plat::testing::TakeNoOptions(argc, argv, kUsage);
    plat::testing::TempDir tmp;
    plat::testing::ScopedEnv registry("ZEB_REGISTRY_DIR", tmp.File("registry"));
    plat::SetProfileKey("Zeb", "bench_device_model");
    const plat::testing::ScopedCurrentFolder here(tmp.Path());

    devicetest::TestDevice device;
    KorDevice copy;
    const std::string file = tmp.File("device.kqd");
    const std::string text = tmp.File("params.txt");
    std::printf("Export of a whole device:         %8.2f ms\n", MsPerRun([&] { device.Export(file); }));
    std::printf("Import of a whole device:         %8.2f ms\n", MsPerRun([&] { copy.Import(file); }));
    std::printf("Parameter text written and read:  %8.2f ms\n", MsPerRun([&] {
                    device.MakeASCIIParams(text);
                    copy.ReadASCIIParams(text);
                }));

    devicetest::RecordCfg& cfg = device.UseRecords();
    if (device.StartDataTransfer() != 0) {
        std::fprintf(stderr, "the transfer does not start\n");
        return 1;
    }
    std::printf("Delivery into %zu channels, log off: %10.0f values/s\n", device.GetActiveChannelList()->size(),
                ValuesPerSecond(device, cfg));
    plat::WriteProfileInt("Settings", "ValueLogging", 1);
    korqdev::detail::ForgetValueLoggingSwitch();
    std::printf("Delivery into %zu channels, log on:  %10.0f values/s\n", device.GetActiveChannelList()->size(),
                ValuesPerSecond(device, cfg));
    return 0;
}
