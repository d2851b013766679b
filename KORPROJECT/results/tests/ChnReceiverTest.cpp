/*
 * Checks what a ChnReceiver writes to a pair of measurement data files while its channel gets
 * values. The fixture makes the channel and the pair; a test hangs a receiver on the channel,
 * switches saving on with SetDataSave, sends values with SetData and compares the files' bytes as
 * hex. Further tests cover gathering in a DeliveryValues, the receiver's lifetime and switching
 * off while another thread sends.
 */
#include "KORPROJECT/measdata/MeasDataFile.h"
#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/results/ChnReceiver.h"
#include "KORPROJECT/results/DeliveryValues.h"
#include "PLATFORM/files/File.h"
#include "PLATFORM/testing/HexBytes.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/channel/VkChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

using plat::testing::TempDir;
using plat::testing::TempDirTest;

using plat::testing::ToHex;

// Channel 401.2 averaged over 600 s and a writer's pair in the folder.
class ChnReceiverTest : public TempDirTest {
protected:
    ChnReceiverTest()
    {
        // Type in the high word, index in the low one: 0x0191 is 401, then 2.
        channel.SetID(0x01910002);
        channel.SetAverageTime(600);
        // Sharing is open so that Dir() and Data() can read the files while the pair still holds
        // them.
        const unsigned flags = CFile::modeReadWrite | CFile::modeCreate | CFile::shareDenyNone;
        pair = std::make_unique<MeasDataFilePair>(
            std::make_unique<CMeasDataFile>(dirPath.c_str(), flags, kMeasNoSizeLimit),
            std::make_unique<CMeasDataFile>(dataPath.c_str(), flags, kMeasNoSizeLimit));
    }

    std::string Dir() const { return ToHex(TempDir::Read(dirPath)); }
    std::string Data() const { return ToHex(TempDir::Read(dataPath)); }

    // The paths must be declared before the pair: members are destroyed in reverse order, so the
    // pair goes first, and the base's temporary folder last.
    std::string dirPath = tmp.File("DEV1DIR.kqv");
    std::string dataPath = tmp.File("DEV1DATA.kqv");
    VkChannel channel{nullptr, VkRange(0, 500)};
    std::unique_ptr<MeasDataFilePair> pair;
};

const VkValue kValue(230.5f, VkTime(1700000000, 250));
// Little-endian: tag 02, type 0x0191 = 401, index 2, then the average time 0x0258 = 600.
const char* const kChannelRecord = "02 91 01 02 58 02 00 00";
// 18 bytes: tag 04, type 401, index 2, the double 230.5 in eight bytes, the time 0x6553F100 =
// 1700000000 in four and 0x00FA = 250 milliseconds in two.
const char* const kValueRecord = "04 91 01 02 00 00 00 00 00 D0 6C 40 00 F1 53 65 FA 00";

TEST_F(ChnReceiverTest, WritesNothingUntilSwitchedOn)
{
    // Deleted by hand before its channel, the reverse of DeletedWithTheChannel.
    auto* receiver = new ChnReceiver(&channel);
    channel.SetData(kValue);
    EXPECT_EQ(Dir(), "");
    EXPECT_EQ(Data(), "");
    delete receiver;
}

TEST_F(ChnReceiverTest, ChannelRecordOnSwitchOnThenOneValueRecordPerUpdate)
{
    ChnReceiver receiver(&channel);
    receiver.SetDataSave(1, pair.get());
    EXPECT_EQ(Dir(), kChannelRecord);
    EXPECT_EQ(Data(), "");
    channel.SetData(kValue);
    EXPECT_EQ(Data(), kValueRecord);
    receiver.SetDataSave(0, nullptr);
    channel.SetData(kValue);
    EXPECT_EQ(Data(), kValueRecord);
    EXPECT_EQ(Dir(), kChannelRecord);
}

// With a delivery's values, each update is gathered there and the file gets
// them all when the delivery ends.
TEST_F(ChnReceiverTest, ValuesOfADeliveryGoToTheFileTogether)
{
    DeliveryValues delivery(*pair);
    ChnReceiver receiver(&channel);
    receiver.SetDataSave(1, pair.get(), &delivery);
    channel.SetData(kValue);
    channel.SetData(kValue);
    EXPECT_EQ(Data(), "");
    EXPECT_TRUE(delivery.Append());
    EXPECT_EQ(Data(), std::string(kValueRecord) + " " + kValueRecord);
    // Nothing new was gathered, so this Append succeeds without writing.
    EXPECT_TRUE(delivery.Append());
    EXPECT_EQ(Data(), std::string(kValueRecord) + " " + kValueRecord) << "each value once";
    receiver.SetDataSave(0, nullptr);
    channel.SetData(kValue);
    EXPECT_TRUE(delivery.Append());
    // Still two records of 18 bytes: the value sent after the switch-off was not gathered.
    EXPECT_EQ(TempDir::Read(dataPath).size(), 36u);
}

// The receiver goes with its channel's sender.
TEST_F(ChnReceiverTest, DeletedWithTheChannel)
{
    auto channelOfDevice = std::make_unique<VkChannel>(nullptr, VkRange(0, 1));
    new ChnReceiver(channelOfDevice.get());  // owned by the sender from here on
    channelOfDevice.reset();                 // clean in the address-sanitizer build
}

// Values arrive on the device's thread while the GUI thread switches saving
// off; after the switch-off returns, the pair may be closed.
TEST_F(ChnReceiverTest, SwitchOffWhileValuesArrive)
{
    ChnReceiver receiver(&channel);
    receiver.SetDataSave(1, pair.get());
    std::atomic<int> sent{0};
    std::atomic<bool> stop{false};
    std::thread device([&] {
        while (!stop) {
            channel.SetData(kValue);
            ++sent;
        }
    });
    while (sent < 50) std::this_thread::yield();
    // At least 50 values were sent with saving on before this call, which the lower bound below
    // relies on.
    receiver.SetDataSave(0, nullptr);
    pair->CloseFiles();
    const int afterOff = sent;
    while (sent < afterOff + 50) std::this_thread::yield();
    stop = true;
    device.join();
    const std::string data = TempDir::Read(dataPath);
    // A remainder would mean a record was cut short or torn by the switch-off.
    EXPECT_EQ(data.size() % 18, 0u);
    EXPECT_GE(data.size(), 18u * 50);
    // One more than counted is allowed: the thread raises the counter after SetData, so a saved
    // value may not be counted yet when afterOff is read.
    EXPECT_LE(data.size(), 18u * (afterOff + 1));
    EXPECT_EQ(ToHex(data.substr(0, 18)), kValueRecord);
}

}  // namespace
