// The master's data transfer: CONFIG.INI and the data folders, the devices'
// files in modes 0 to 3 on simulated recorders, and the failures that must
// leave files alone and report.

#include "RecorderProject.h"

#include "KORPROJECT/measdata/MeasDataElem.h"
#include "KORPROJECT/measdata/MeasDataFile.h"
#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/project/DataFolders.h"
#include "KORPROJECT/project/ProjectResults.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/device/DeviceChannels.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/files/File.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "PLATFORM/testing/HexBytes.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/channel/VkChannel.h"
#include "WVS/errors/ResultCode.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace cmdtest {
namespace {

using plat::testing::TempDir;

constexpr uint32_t kValueRecordSize = 18;

// The records of a measurement data file in file order.
std::vector<MeasDataElem> Records(const std::string& path)
{
    std::vector<MeasDataElem> records;
    CMeasDataFile file(path.c_str(), CFile::modeRead, kMeasNoSizeLimit);
    MeasDataElem element;
    uint8_t tag = kMeasTagNone;
    while (file.ReadElem(tag, element))
        records.push_back(element);
    return records;
}

// A device record's data span, out of the packed record.
struct Recording {
    uint32_t dataStart;
    uint32_t dataEnd;
};

std::vector<Recording> DeviceRecords(const std::string& dirPath)
{
    std::vector<Recording> recordings;
    for (const MeasDataElem& record : Records(dirPath))
        if (record.GetType() == kMeasTagDevice)
            recordings.push_back({record.Device().dataStart, record.Device().dataEnd});
    return recordings;
}

size_t CountOf(const std::vector<MeasDataElem>& records, uint8_t tag)
{
    return size_t(std::count_if(records.begin(), records.end(),
                                [tag](const MeasDataElem& r) { return r.GetType() == tag; }));
}

uint32_t FileSize(const std::string& path) { return uint32_t(std::filesystem::file_size(path)); }

using plat::testing::ToHex;

class DataTransferTest : public RecorderProject {
protected:
    std::string Ini() const { return TempDir::Read(nvproject::ConfigIniPath(ProjectFolder())); }
    std::string Data(int count) const { return ProjectFolder() + "/DATA" + std::to_string(count); }
    std::string DirFile(int count, uint32_t id) const { return Data(count) + "/DEV" + std::to_string(id) + "DIR.kqv"; }
    std::string DataFile(int count, uint32_t id) const
    {
        return Data(count) + "/DEV" + std::to_string(id) + "DATA.kqv";
    }
    static size_t ChannelsOf(NvDevice& node) { return node.GetDevice()->GetActiveChannelList()->size(); }

    uint32_t Start(int mode)
    {
        folder.clear();
        return master->StartDataTransfer(mode, folder);
    }
    // A value the recorders have not had before: one the same as a stored one
    // would be taken for a fetch that started over.
    void StoreValues()
    {
        ++stored;
        for (size_t i = 0; i < lineCount; ++i)
            Line(i).recorder.WithDevice([n = stored](sim::RecorderDevice& d) { d.StoreRecords(NumberedRecords(n, n)); });
    }

    std::string folder;
    size_t lineCount = 0;
    int stored = 0;
};

// No CONFIG.INI: Count 1 and DATA1; DATA2 on disk while Count is 1: Count 3 and DATA3.
TEST_F(DataTransferTest, ModeOneCountsDataFoldersInConfigIni)
{
    MakeProjectFolder();
    ASSERT_EQ(Start(1), 0u);
    EXPECT_EQ(folder, Data(1));
    EXPECT_EQ(master->GetCurrentDataFolder(), Data(1));
    EXPECT_EQ(Ini(), "[DataTransfer]\r\nCount=1\r\n");
    EXPECT_TRUE(master->IsTransferRunning());
    EXPECT_EQ(Start(1), zebutil::kErrWrongState);  // one transfer at a time
    EXPECT_EQ(Ini(), "[DataTransfer]\r\nCount=1\r\n");
    ASSERT_EQ(master->StopDataTransfer(), 0u);

    ASSERT_TRUE(std::filesystem::create_directory(Data(2)));
    ASSERT_EQ(Start(1), 0u);
    EXPECT_EQ(folder, Data(3));
    EXPECT_EQ(Ini(), "[DataTransfer]\r\nCount=3\r\n");
    ASSERT_EQ(master->StopDataTransfer(), 0u);
    EXPECT_EQ(master->StopDataTransfer(), nvproject::kNoTransferRunning);

    // As the directory requests ask: the current folder, or the next one counted but not made.
    std::string asked;
    EXPECT_TRUE(master->GetDataFolder(asked, 0));
    EXPECT_EQ(asked, Data(3));
    EXPECT_TRUE(master->GetDataFolder(asked, 1));
    EXPECT_EQ(asked, Data(4));
    EXPECT_FALSE(std::filesystem::exists(Data(4)));
    document.path.clear();
    EXPECT_FALSE(master->GetDataFolder(asked, 0));
}

// Modes 1, 3 and 2 one after the other on two recorders: new files, a second
// recording appended behind the first, then new files again, all in DATA1.
TEST_F(DataTransferTest, ModesOneToThreeWriteTheDevicesFiles)
{
    NvDevice& first = AddRecorderDevice(*master, "A");
    NvDevice& second = AddRecorderDevice(*master, "B");
    lineCount = 2;
    MakeProjectFolder();

    ASSERT_EQ(Start(1), 0u);
    WaitForTransfers();
    ASSERT_EQ(master->StopDataTransfer(), 0u);
    for (NvDevice* node : {&first, &second}) {
        const uint32_t id = node->GetId();
        const std::vector<MeasDataElem> dir = Records(DirFile(1, id));
        ASSERT_EQ(dir.size(), 1 + ChannelsOf(*node)) << id;
        const MDDeviceData device = dir[0].Device();
        EXPECT_EQ(uint32_t(device.deviceNumber), id);
        EXPECT_EQ(dir[0].DeviceName(), node->GetName());
        EXPECT_EQ(uint32_t(device.dataStart), 0u);
        EXPECT_EQ(uint32_t(device.dataEnd), FileSize(DataFile(1, id)));
        const std::vector<MeasDataElem> data = Records(DataFile(1, id));
        ASSERT_GE(data.size(), 1u) << id;
        const MDValueData value = data[0].Value();
        EXPECT_EQ(int(value.type), 400);
        EXPECT_DOUBLE_EQ(double(value.value), 230.5);
    }

    StoreValues();
    ASSERT_EQ(Start(3), 0u);
    EXPECT_EQ(folder, Data(1));
    WaitForTransfers();
    ASSERT_EQ(master->StopDataTransfer(), 0u);
    EXPECT_EQ(Ini(), "[DataTransfer]\r\nCount=1\r\n");
    for (NvDevice* node : {&first, &second}) {
        const uint32_t id = node->GetId();
        const std::vector<Recording> recordings = DeviceRecords(DirFile(1, id));
        ASSERT_EQ(recordings.size(), 2u) << id;
        EXPECT_EQ(recordings[1].dataStart, recordings[0].dataEnd);
        EXPECT_EQ(recordings[1].dataEnd, FileSize(DataFile(1, id)));
        EXPECT_GT(recordings[1].dataEnd, recordings[1].dataStart);
        EXPECT_EQ(CountOf(Records(DirFile(1, id)), kMeasTagChannel), 2 * ChannelsOf(*node));
    }

    StoreValues();
    ASSERT_EQ(Start(2), 0u);
    EXPECT_EQ(folder, Data(1));
    WaitForTransfers();
    ASSERT_EQ(master->StopDataTransfer(), 0u);
    for (NvDevice* node : {&first, &second})
        EXPECT_EQ(DeviceRecords(DirFile(1, node->GetId())).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Data(2)));
}

// Mode 0 transfers without storing: no folder, no file, but running until stopped.
TEST_F(DataTransferTest, ModeZeroStoresNothing)
{
    NvDevice& node = AddRecorderDevice(*master, "A");
    lineCount = 1;
    MakeProjectFolder();
    ASSERT_EQ(Start(0), 0u);
    EXPECT_TRUE(master->IsTransferRunning());
    EXPECT_FALSE(master->IsDataSaving());
    EXPECT_EQ(node.GetFilePair(), nullptr);
    WaitForTransfers();
    ASSERT_EQ(master->StopDataTransfer(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(ProjectFolder()));
    EXPECT_FALSE(Line(0).recorder.Requests().empty());
}

// A project folder that cannot take files (here a file has its name): the
// start fails before any transfer and writes nothing.
TEST_F(DataTransferTest, AnUnusableProjectFolderFailsTheStart)
{
    AddRecorderDevice(*master, "A");
    tmp.Write("Proj", "in the way");
    for (int mode : {1, 2, 3}) {
        EXPECT_EQ(Start(mode), nvproject::kMeasDataFileError) << mode;
        EXPECT_FALSE(master->IsTransferRunning());
        EXPECT_FALSE(master->IsDataSaving());
    }
    EXPECT_EQ(TempDir::Read(ProjectFolder()), "in the way");
    EXPECT_TRUE(Line(0).recorder.Requests().empty());
}

// A device file that cannot be opened undoes the data saving of every
// device, starts no transfer and keeps the failing device's old files.
TEST_F(DataTransferTest, ADeviceFileThatFailsStopsTheStart)
{
    NvDevice& first = AddRecorderDevice(*master, "A");
    NvDevice& second = AddRecorderDevice(*master, "B");
    MakeProjectFolder();
    tmp.Write("Proj/CONFIG.INI", "[DataTransfer]\r\nCount=1\r\n");
    ASSERT_TRUE(std::filesystem::create_directories(DirFile(1, second.GetId())));  // a folder in the way
    tmp.Write("Proj/DATA1/DEV2DATA.kqv", "an earlier recording");

    EXPECT_EQ(Start(2), nvproject::kMeasDataFileError);
    EXPECT_FALSE(master->IsTransferRunning());
    for (NvComponent* node : {static_cast<NvComponent*>(master.get()), static_cast<NvComponent*>(&first),
                              static_cast<NvComponent*>(&second)})
        EXPECT_FALSE(node->IsDataSaving());
    EXPECT_EQ(first.GetFilePair(), nullptr);
    EXPECT_EQ(TempDir::Read(DataFile(1, second.GetId())), "an earlier recording");
    EXPECT_TRUE(Line(0).recorder.Requests().empty());
    EXPECT_TRUE(Line(1).recorder.Requests().empty());
}

// The library's start fails: the files close again. Its stop fails: the
// transfer stays running and the files open.
TEST_F(DataTransferTest, LibraryFailuresLeaveTheTransferAsItWas)
{
    NvDevice& node = AddPlainDevice(*master, "A");
    MakeProjectFolder();
    devices->startResult = 0x10001;
    EXPECT_EQ(Start(1), 0x10001u);
    EXPECT_FALSE(master->IsTransferRunning());
    EXPECT_FALSE(node.IsDataSaving());
    EXPECT_EQ(node.GetFilePair(), nullptr);
    EXPECT_EQ(DeviceRecords(DirFile(1, node.GetId())).size(), 1u);  // a closed recording
    EXPECT_EQ(DeviceRecords(DirFile(1, node.GetId()))[0].dataEnd, 0u);

    devices->startResult.reset();
    ASSERT_EQ(Start(1), 0u);
    devices->stopResult = 0x10007;
    EXPECT_EQ(master->StopDataTransfer(), 0x10007u);
    EXPECT_TRUE(master->IsTransferRunning());
    EXPECT_TRUE(node.IsDataSaving());
    EXPECT_NE(node.GetFilePair(), nullptr);
    devices->stopResult = 0;
    EXPECT_EQ(master->StopDataTransfer(), 0u);
    EXPECT_FALSE(master->IsTransferRunning());
    EXPECT_EQ(node.GetFilePair(), nullptr);
}

// Device 12 "Q1", 230 V, 50 Hz, ring buffer 2 MB, in mode 1.
TEST_F(DataTransferTest, DeviceTwelveWritesItsDeviceRecord)
{
    NvDevice& node = AddRecorderDevice(*master, "Q1");
    lineCount = 1;
    node.SetId(12);
    DataTransferInfo info;
    node.GetDevice()->GetDataTransferInfo(info);
    info.SizeRingBuffer = 2;
    node.GetDevice()->SetDataTransferInfo(info);
    ASSERT_EQ(node.GetDevice()->GetNominalVoltage(), 230.0);
    ASSERT_EQ(node.GetDevice()->GetNominalFrequency(), 50);
    MakeProjectFolder();

    ASSERT_EQ(Start(1), 0u);
    CMeasDataFile* data = nullptr;
    ASSERT_NE(node.GetFilePair(), nullptr);
    ASSERT_TRUE(node.GetFilePair()->GetFile(kMeasTagValue, data) && data);
    EXPECT_EQ(data->GetSizeLimit(), 2097152u);
    CMeasDataFile* dir = nullptr;
    ASSERT_TRUE(node.GetFilePair()->GetFile(kMeasTagDevice, dir) && dir);
    EXPECT_EQ(dir->GetSizeLimit(), kMeasNoSizeLimit);
    EXPECT_EQ(ToHex(TempDir::Read(DirFile(1, 12)).substr(0, 29)),
              "01 02 00 0C 00 02 00 51 31 00 00 00 00 00 C0 6C 40 32 00 00 00 00 00 00 00 FF FF FF FF");
    WaitForTransfers();
    ASSERT_EQ(master->StopDataTransfer(), 0u);
    const std::vector<Recording> recordings = DeviceRecords(DirFile(1, 12));
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_GT(recordings[0].dataEnd, 0u);
    EXPECT_EQ(recordings[0].dataEnd, FileSize(DataFile(1, 12)));
}

// Values keep arriving on a delivery thread, as the device library delivers
// them, while the transfer stops: the files close between two deliveries,
// and nothing is written after.
TEST_F(DataTransferTest, StopSwitchesTheReceiversOffBetweenDeliveries)
{
    NvDevice& node = AddPlainDevice(*master, "A");
    DataTransferInfo unlimited;
    unlimited.SizeRingBuffer = 0;  // no wrap: the file's size is the write position
    node.GetDevice()->SetDataTransferInfo(unlimited);
    MakeProjectFolder();
    devices->stopResult = 0;
    std::vector<VkChannel*> channels = *node.GetDevice()->GetActiveChannelList();
    ASSERT_FALSE(channels.empty());
    ASSERT_EQ(Start(1), 0u);

    std::atomic<int> delivered{0};
    std::atomic<bool> stop{false};
    std::thread delivery([&] {
        const VkValue value(230.5f, VkTime(1700000000, 250));
        while (!stop) {
            const std::lock_guard lock(korqdev::DeliveryLock());
            for (VkChannel* channel : channels)
                channel->SetData(value);
            ++delivered;
        }
    });
    while (delivered < 50)
        std::this_thread::yield();
    EXPECT_EQ(master->StopDataTransfer(), 0u);
    const uint32_t closedSize = FileSize(DataFile(1, node.GetId()));
    const int afterStop = delivered;
    while (delivered < afterStop + 50)
        std::this_thread::yield();
    stop = true;
    delivery.join();

    EXPECT_EQ(FileSize(DataFile(1, node.GetId())), closedSize);
    EXPECT_EQ(closedSize % kValueRecordSize, 0u);
    EXPECT_GE(closedSize, 50 * channels.size() * kValueRecordSize);
    const std::vector<Recording> recordings = DeviceRecords(DirFile(1, node.GetId()));
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0].dataEnd, closedSize);
}

}  // namespace
}  // namespace cmdtest
