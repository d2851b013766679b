/*
 * Builds a project whose devices fetch from simulated recorders. Each recorder serves the master
 * side of a pseudo-terminal, whose slave path is mapped to a COM number, and a device is pointed
 * at that number through its exported settings. Calls posted from other threads queue up in TestUi
 * until the test runs them with RunPosted, while the other TestUi methods record the question and
 * give the prepared answer at once.
 */
#include "RecorderProject.h"

#include "KORPROJECT/measdata/MeasDataFile.h"
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/sync/Thread.h"
#include "VASKO32/device/VkDeviceList.h"

#include <cstring>
#include <filesystem>

namespace cmdtest {
namespace {

// The limit holds for each device in turn, not for all of them together.
constexpr int kTransferWaitMs = 20000;

}  // namespace

sim::RecorderConfig RecorderAt3()
{
    sim::RecorderConfig config;
    config.address = 3;
    config.channels = {{400, 0}, {401, 2}};
    // 216 bytes are 18 records of 12 bytes.
    config.blockSize = 216;  // whole records, within the PC's smallest block
    return config;
}

void MapComPort(int com, const std::string& path)
{
    EXPECT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\SerialPorts",
                                     "COM" + std::to_string(com), path));
}

bool TestUi::ChooseParameterFile(bool open, std::string& path, const std::string& filter)
{
    // Noted before the choice overwrites the path, so the entry shows what the caller proposed; a
    // cancel leaves the path as it was.
    asked.push_back(std::string(open ? "open " : "save ") + path + " " + filter);
    if (chosenFile.empty())
        return false;
    path = chosenFile;
    return true;
}

bool TestUi::EditDataTransferInfo(KorDevice&, DataTransferInfo& info)
{
    const COleDateTime& start = info.Start;
    // The numbers are not padded: 7 March 2025, 14:05 is noted as "transfer 2025-3-7 14:5".
    asked.push_back("transfer " + std::to_string(start.GetYear()) + "-" + std::to_string(start.GetMonth()) + "-" +
                    std::to_string(start.GetDay()) + " " + std::to_string(start.GetHour()) + ":" +
                    std::to_string(start.GetMinute()));
    if (!editedInfo)
        return false;
    info = *editedInfo;
    return true;
}

void TestUi::ShowMeasuredValues(VkDeviceMgr&, VkDeviceList& devices, bool transferRunning,
                                const std::string& layoutPath)
{
    Display display{{}, transferRunning, layoutPath};
    // The list keeps its own position, so this walk moves it; the handles are copied because the
    // list belongs to the caller.
    for (VkDeviceInfo* entry = devices.GetFirst(); entry; entry = devices.GetNext())
        display.handles.push_back(entry->GetID());
    displays.push_back(display);
}

void TestUi::Post(std::function<void()> call)
{
    {
        std::lock_guard guard(m_postLock);
        m_calls.push_back(std::move(call));
    }
    m_posted.notify_all();
}

bool TestUi::RunPosted(int ms)
{
    std::vector<std::function<void()>> calls;
    {
        std::unique_lock lock(m_postLock);
        // The condition also catches calls posted before the wait began, whose notification would
        // otherwise be missed.
        if (!m_posted.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_calls.empty(); }))
            return false;
        // Taken out under the lock but run without it, so a call may itself post; what it posts
        // waits for the next RunPosted.
        calls.swap(m_calls);
    }
    for (const auto& call : calls)
        call();
    return true;
}

uint32_t TestCollection::StartDataTransfer(VkDeviceList* list)
{
    // Presence decides, not the value: a set result of 0 also skips the real start.
    return startResult ? *startResult : KorQDevCollection::StartDataTransfer(list);
}

uint32_t TestCollection::StopDataTransfer(VkDeviceList* list)
{
    return stopResult ? *stopResult : KorQDevCollection::StopDataTransfer(list);
}

RecorderLine::RecorderLine(int comNumber) : recorder(RecorderAt3()), com(comNumber)
{
    // The recorder is listening before the COM number leads to it.
    recorder.Start(pty.Master());
    MapComPort(com, pty.SlavePath());
}

RecorderLine::~RecorderLine() { recorder.Stop(); }

std::string VoltageRecords()
{
    // The length is given because the bytes contain zeros; without it the string would end after
    // two bytes.
    return std::string("\x90\x01\x00\x00\x80\x66\x43\x8D\x1D\xD2\x28\x23", 12);  // 400/0 230.5
}

std::string NumberedRecords(int from, int to)
{
    std::string records;
    for (int n = from; n <= to; ++n) {
        char record[12] = {char(0x90), 0x01, 0x00};
        const float value = float(n);
        std::memcpy(record + 3, &value, sizeof value);
        const uint32_t minutes = 0xD21D00 + uint32_t(n);
        // Copies the low three bytes, which relies on a little-endian host; the two bytes after
        // them stay zero. Value 1 gets minute 0xD21D01.
        std::memcpy(record + 7, &minutes, 3);
        records.append(record, sizeof record);
    }
    return records;
}

std::vector<int> StoredNumbers(const std::string& dataPath)
{
    std::vector<int> numbers;
    CMeasDataFile file(dataPath.c_str(), CFile::modeRead, kMeasNoSizeLimit);
    MeasDataElem element;
    uint8_t tag = kMeasTagNone;
    while (file.ReadElem(tag, element))
        numbers.push_back(int(element.Value().value));
    return numbers;
}

std::vector<int> Numbers(int from, int to)
{
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n)
        numbers.push_back(n);
    return numbers;
}

RecorderProject::RecorderProject()
{
    plat::SetGuiThread();
    nvproject::SetPause([](uint32_t) {});
    devices = new TestCollection;
    int index = -1;
    EXPECT_TRUE(DeviceMgr::Instance()->AddDeviceMgr(devices, index));
    // AddPlainDevice creates its devices on manager 0, so this manager has to be the first one
    // registered.
    EXPECT_EQ(index, 0);
    master = std::make_unique<NvMaster>();
    master->SetName("Master");
    document.path = tmp.File("Proj.prj");
    document.master = master.get();
    master->SetDocument(&document);
}

RecorderProject::~RecorderProject()
{
    // The tree goes first, while the devices its nodes refer to still exist. The lines are cleared
    // by hand because a member would otherwise outlive this body, and the recorders are to stop
    // before the device and connection managers end.
    master.reset();
    m_lines.clear();
    DeviceMgr::Destroy();
    CKorQDevConnectionmanager::CleanUp(true);
    nvproject::SetPause(nullptr);
}

NvDevice& RecorderProject::AddPlainDevice(NvContainer& parent, const std::string& name)
{
    auto* node = new NvDevice;
    EXPECT_NE(node->CreateDevice(0), 0u);
    parent.AddChild(node);
    node->SetName(name);
    document.SetModifiedFlag(false);  // as after a save
    return *node;
}

NvDevice& RecorderProject::AddRecorderDevice(NvContainer& parent, const std::string& name)
{
    // Ports count from 1 and lines from 0, so Line(0) is on COM1.
    const int com = int(m_lines.size()) + 1;
    // Held by pointer, so a line stays at its address when the vector grows.
    auto& line = m_lines.emplace_back(std::make_unique<RecorderLine>(com));
    line->recorder.WithDevice([](sim::RecorderDevice& d) { d.StoreRecords(VoltageRecords()); });
    return AddDeviceOnPort(parent, name, com);
}

NvDevice& RecorderProject::AddDeviceOnPort(NvContainer& parent, const std::string& name, int com)
{
    NvDevice& node = AddPlainDevice(parent, name);
    KorDevice* device = node.GetDevice();
    const std::string file = tmp.File("line" + std::to_string(com) + ".kqd");
    // The connection is changed by a round trip: export the settings, overwrite three keys in the
    // file, import it again. Until the import the device keeps its old connection.
    EXPECT_NE(device->Export(file), 0);
    for (const auto& [key, value] : {std::pair<const char*, std::string>{"Connection", "2"},
                                     {"PortNr", std::to_string(com)},
                                     {"BaudRate", "115200"}})
        EXPECT_TRUE(plat::WritePrivateProfileString(CConnectionCfg::kSection, key, value, file));
    device->Import(file);
    return node;
}

// An existing folder makes create_directory return false, so a second call in one test fails.
void RecorderProject::MakeProjectFolder() const { ASSERT_TRUE(std::filesystem::create_directory(ProjectFolder())); }

void RecorderProject::WaitForTransfers()
{
    std::vector<NvComponent*> nodes;
    master->CollectByClass(&NvDevice::runtimeClass, nodes);
    for (NvComponent* node : nodes) {
        KorDevice* device = static_cast<NvDevice*>(node)->GetDevice();
        // Plain devices have no connection settings and so no transfer to wait for.
        if (device && device->GetConnectionCfg()) {
            EXPECT_TRUE(device->GetConnectionCfg()->WaitForTransferThread(kTransferWaitMs));
        }
    }
}

}  // namespace cmdtest
