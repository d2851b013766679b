/*
 * Checks how files are prepared for the recorder and then carried over the serial line, by
 * comparing request payloads, result codes and the bytes that arrive. The first tests need no
 * line: they convert texts and split sources into blocks and groups. The others run on the
 * DeviceLink fixture, where conn sends and receives while the simulated recorder answers and notes
 * each request. File types are plain numbers: 0 firmware, 1 parameters, 2 settings, 3 measured
 * values, 4 status. NewRequests returns what came since its last call, so a bare call just before
 * a transfer discards the earlier traffic.
 */
#include "DeviceLink.h"

#include "COMM/core/CommResults.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/transfer/FileConversion.h"
#include "Lib/transfer/KorvenFile.h"
#include "PLATFORM/files/MemFile.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

using namespace korqdev;
using devtest::DeviceLink;
using devtest::ScriptedProgress;

namespace {

// 169 bytes with CR LF after each of the eight lines; the length checks below depend on this size.
const std::string kSettings =
    "[Settings]\r\nPassword=30571946\r\nModemInitString=EAY1L0D0X2X3=9^Y\r\nMaxBlockSize=512\r\n"
    "DirectCableConnection=1\r\nAutomaticSwitchToProfibus=1\r\nBaudrate=9600\r\nInterface=RS232\r\n";

std::string FileText(const CMemFile& file) { return std::string(file.Bytes().begin(), file.Bytes().end()); }

using FileTransfer = DeviceLink;

}  // namespace

// Parameter text loses comments, blanks, tabs, LF and empty lines, but keeps one CR per line, so
// "\tKey = a b\r\n" becomes "Key=ab\r". A line holding just a comment vanishes together with its
// line end.
TEST(FileConversion, PreparesTextsAndFirmware)
{
    struct Case {
        const char* in;
        const char* out;
    } const texts[] = {
        {"A=1 ;note\r\nB=2", "A=1\rB=2"},  // the comment goes, its line end stays
        {"\r\n\r\n[S]\r\n\tKey = a b\r\n", "[S]\rKey=ab\r"},
        {";only a comment\r\nA=1", "A=1"},
        {"A=1;x;y\rB=2;z", "A=1\rB=2"},
        {"", ""},
    };
    for (const Case& c : texts)
        EXPECT_EQ(ConvertParameterText(c.in), c.out) << c.in;
    // The literal is split because a hex escape takes all hex digits that follow, and A and E are
    // such digits. The explicit length 10 counts the control characters, the blank and the line
    // end, which the conversion drops.
    EXPECT_EQ(ConvertFirmware(std::string("\x02" "AB C\r\nD\x03" "E", 10)), "ABCDE");
}

TEST(FileConversion, SplitsIntoBlocksAndGroups)
{
    // The room for data is not a fixed step below the block size: it is 31 bytes less at 255, but
    // 30 less at 512 and 1024.
    struct Case {
        int blockSize;
        uint32_t perBlock;
    } const sizes[] = {{255, 224}, {512, 482}, {1024, 994}};
    for (const Case& c : sizes)
        EXPECT_EQ(BlockDataSize(uint32_t(c.blockSize)), c.perBlock);

    // Block size 255 leaves 224 data bytes, so this makes exactly 1000 full blocks. A group takes
    // 999 of them, and the last block opens a second group.
    const std::string firmware(224 * 1000, 'f');
    CMemFile source(firmware.data(), uint32_t(firmware.size()));
    KorvenFile file;
    ASSERT_EQ(file.PrepareTransfer(0, 3, &source, nullptr, 20000, 20000, 0, 255), comm::kOk);
    ASSERT_EQ(file.GroupCount(), 2u);
    EXPECT_EQ(file.Group(0)->Count(), 999u);
    EXPECT_EQ(file.Group(1)->Count(), 1u);
    EXPECT_EQ(file.Group(1)->Block(0)->GetSize(), 224u);
    EXPECT_EQ(file.TotalLength(), firmware.size());

    // Just outside the accepted block sizes: 255 passes above, and 1024 passes in the next test.
    for (int refused : {254, 1025})
        EXPECT_EQ(file.PrepareTransfer(0, 3, &source, nullptr, 20000, 20000, 0, refused), comm::kInvalidArgument);
    // File type 5 is refused, and so is a source given for type 3, the measured values, which are
    // fetched and not sent.
    EXPECT_EQ(file.PrepareTransfer(5, 3, nullptr, nullptr, 20000, 20000, 0, 512), comm::kInvalidArgument);
    EXPECT_EQ(file.PrepareTransfer(1, 3, nullptr, nullptr, 20000, 20000, 3, 512), comm::kInvalidArgument);
    EXPECT_EQ(file.PrepareTransfer(3, 3, &source, nullptr, 20000, 20000, 0, 512), comm::kInvalidArgument);
}

// Seven digits announce the total: a longer file is refused before anything goes out.
TEST(FileConversion, RefusesATotalTheLengthFieldCannotHold)
{
    const std::string firmware(KorvenFile::kMaxTotal + 1, 'f');
    CMemFile source(firmware.data(), uint32_t(firmware.size()));
    KorvenFile file;
    EXPECT_EQ(file.PrepareTransfer(0, 3, &source, nullptr, 20000, 20000, 0, 1024), comm::kInvalidArgument);
    // The longest total that still fits, so the limit itself is accepted and one byte more is not.
    const std::string fits(KorvenFile::kMaxTotal, 'f');
    CMemFile fitting(fits.data(), uint32_t(fits.size()));
    EXPECT_EQ(file.PrepareTransfer(0, 3, &fitting, nullptr, 20000, 20000, 0, 1024), comm::kOk);
}

// The header announces 161 bytes, the 169 of the source less eight LF. The data request gives its
// length as 0167, because the six digits of the block number in front of the data count too: 6 +
// 161.
TEST_F(FileTransfer, SendsSettingsAsTheRecorderExpects)
{
    CMemFile source(kSettings.data(), uint32_t(kSettings.size()));
    ASSERT_EQ(kSettings.size(), 169u);
    ASSERT_EQ(conn->SendFile(2, &source, 0, 0, nullptr), comm::kOk);
    std::string converted = kSettings;
    std::erase(converted, '\n');
    EXPECT_EQ(NewRequests(), (std::vector<std::string>{"XF001002B0000161", "XD0167000000" + converted, "XE0000"}));
    // The recorder keeps received files by type, so index 2 is the settings file.
    EXPECT_EQ(recorder.ReceivedFiles()[2], converted);

    // The text comes back with CR line ends, which the INI reader splits.
    CMemFile back;
    ASSERT_EQ(conn->ReceiveFile(2, &back, 0, 0, nullptr), comm::kOk);
    EXPECT_EQ(FileText(back), converted);
    plat::testing::TempDir tmp;
    const std::string path = tmp.Write("settings.ini", FileText(back));
    // The value holds an equals sign itself, so the key has to end at the first one in the line.
    EXPECT_EQ(plat::GetPrivateProfileString("Settings", "ModemInitString", "", path), "EAY1L0D0X2X3=9^Y");
    EXPECT_EQ(plat::GetPrivateProfileString("Settings", "Interface", "", path), "RS232");
}

// 3000 bytes in blocks of 994 make three full blocks, 2982 bytes, and a last one of 18. With the
// header and the end request that is six requests.
TEST_F(FileTransfer, SendsFirmwareAndParametersInBlocks)
{
    std::string firmware;
    for (int i = 0; i < 3000; ++i)
        firmware += char('A' + i % 26);
    CMemFile image(firmware.data(), uint32_t(firmware.size()));
    ScriptedProgress progress;
    ASSERT_EQ(conn->SendFile(0, &image, 0, 1024, &progress), comm::kOk);
    EXPECT_EQ(recorder.FirmwareBytes(), firmware.size());
    EXPECT_EQ(progress.High(), 3000u);
    EXPECT_EQ(progress.Pos(), 3000u);
    const std::vector<std::string> sent = NewRequests();
    ASSERT_EQ(sent.size(), 1u + 4u + 1u);  // 994-byte blocks
    EXPECT_EQ(sent[0], "XF001000A0003000");
    // sent[0] is the header, so sent[4] is the fourth block, numbered 000003 from zero. Its length
    // is 0024: six digits of number and 18 bytes of data.
    EXPECT_EQ(sent[4].substr(0, 12), "XD0024000003");

    const std::string params = "[Basics]\r\nName=Q\r\n";
    CMemFile text(params.data(), uint32_t(params.size()));
    ASSERT_EQ(conn->SendFile(1, &text, 0, 0, nullptr), comm::kOk);
    EXPECT_EQ(recorder.ReceivedFiles()[1], "[Basics]\rName=Q\r");
}

// Parameters are sent first so that there is a file to fetch back, and measuring is started so
// that records exist and the status reports it as running.
TEST_F(FileTransfer, ReceivesEveryFileType)
{
    recorder.Record(0);
    const std::string params = "[Basics]\rName=Q\r";
    CMemFile text(params.data(), uint32_t(params.size()));
    ASSERT_EQ(conn->SendFile(1, &text, 0, 0, nullptr), comm::kOk);
    ASSERT_EQ(conn->StartMeasuring(nullptr, nullptr), comm::kOk);
    recorder.Record(5);
    // Indexed by file type; slots 0 and 2 stay unused.
    CMemFile received[5];
    for (int type : {1, 3, 4})
        ASSERT_EQ(conn->ReceiveFile(type, &received[type], 0, 0, nullptr), comm::kOk) << type;
    EXPECT_EQ(FileText(received[1]), params);
    // Five recordings of two channels, 12 bytes for each value: 120 bytes.
    EXPECT_EQ(received[3].GetLength(), 5u * 2u * 12u);
    EXPECT_NE(FileText(received[4]).find("MeasState=Running"), std::string::npos);
    // A fetch that ended takes the records out of the recorder.
    EXPECT_EQ(recorder.StoredRecords(), 0u);
}

TEST_F(FileTransfer, CountsBlocksWithOneDigitAndAcceptsAnEmptyFile)
{
    NewRequests();
    CMemFile nothing;
    ASSERT_EQ(conn->ReceiveFile(3, &nothing, 0, 0, nullptr), comm::kOk);  // no records: "xE0000"
    EXPECT_EQ(nothing.GetLength(), 0u);
    NewRequests();

    ASSERT_EQ(conn->StartMeasuring(nullptr, nullptr), comm::kOk);
    // Block size 255 has room for 224 bytes, but a block carries whole 12-byte records: 18 of
    // them, 216 bytes. 2400 bytes therefore need twelve blocks.
    recorder.Record(100);  // 2400 bytes in blocks of 216
    NewRequests();
    ASSERT_EQ(conn->ReceiveFile(3, &nothing, 0, 255, nullptr), comm::kOk);
    const std::vector<std::string> sent = NewRequests();
    ASSERT_GE(sent.size(), 12u);
    EXPECT_EQ(sent[0], "XS000303B");
    // The block number in a read request is a single digit that wraps after 9, so the eleventh
    // request asks for 0 again.
    for (size_t i = 1; i < 12; ++i)
        EXPECT_EQ(sent[i], "XR0001" + std::to_string((i - 1) % 10));
    EXPECT_EQ(nothing.GetLength(), 2400u);
}

// Each round makes one transfer fail in its own way and then fetches the status without faults,
// which shows that the failed transfer left neither the line nor the reservation in a state that
// blocks the next one.
TEST_F(FileTransfer, FaultsGiveTheirCodesAndTheConnectionStaysUsable)
{
    ASSERT_EQ(conn->StartMeasuring(nullptr, nullptr), comm::kOk);
    enum Operation { kReceiveStatus, kReadValues, kSendSettings };
    struct Case {
        sim::TransferFault fault;
        Operation operation;
        DWORD code;
    } const cases[] = {
        {sim::TransferFault::kHeaderLength, kReceiveStatus, kUnexpectedLength},
        {sim::TransferFault::kHeaderType, kReceiveStatus, kWrongAnswer},
        {sim::TransferFault::kHeaderAddress, kReceiveStatus, kOtherAddress},
        {sim::TransferFault::kPartialRecords, kReadValues, kPartialRecord},
        {sim::TransferFault::kBadEnd, kSendSettings, kUnexpectedEnd},
        {sim::TransferFault::kTotalTooHigh, kReceiveStatus, kWrongAnswer},  // ends short of the total
        {sim::TransferFault::kTotalTooLow, kReceiveStatus, kWrongAnswer},   // sends more than the total
    };
    const std::string settings = "[Settings]\r\nBaudrate=9600\r\n";
    for (const Case& c : cases) {
        // Done in each round, so the measured values case finds records to fetch.
        recorder.Record(3);
        recorder.SetFaults({.transfer = c.fault});
        // The same file is the source when settings are sent and the target when the status is
        // received.
        CMemFile file(settings.data(), uint32_t(settings.size()));
        DWORD result = 0;
        switch (c.operation) {
        case kReceiveStatus: result = conn->ReceiveFile(4, &file, 0, 0, nullptr); break;
        case kReadValues: result = conn->ReadMeasuredValues(); break;
        case kSendSettings: result = conn->SendFile(2, &file, 0, 0, nullptr); break;
        }
        EXPECT_EQ(result, c.code) << int(c.fault);
        // Cleared before the second fetch, which would otherwise meet the same fault.
        recorder.SetFaults({});
        CMemFile status;
        EXPECT_EQ(conn->ReceiveFile(4, &status, 0, 0, nullptr), comm::kOk) << int(c.fault);
    }
}

// More data than the header announced ends the transfer with an abort request, and the target
// stays empty instead of keeping the part that had arrived.
TEST_F(FileTransfer, DataBeyondTheTotalIsAbortedAndKeepsNoFile)
{
    recorder.SetFaults({.transfer = sim::TransferFault::kTotalTooLow});
    CMemFile status;
    NewRequests();
    EXPECT_EQ(conn->ReceiveFile(4, &status, 0, 0, nullptr), kWrongAnswer);
    EXPECT_EQ(NewRequests().back(), "XA000200");
    EXPECT_EQ(status.GetLength(), 0u);
}

TEST_F(FileTransfer, CancelEndsWithAnAbort)
{
    std::string firmware(5000, 'f');
    CMemFile image(firmware.data(), uint32_t(firmware.size()));
    // The display cancels once 482 bytes are reported, which the first data block reaches. The
    // recorder so sees the header, one block and the abort.
    ScriptedProgress cancelling(482);
    NewRequests();
    EXPECT_EQ(conn->SendFile(0, &image, 0, 0, &cancelling), comm::kJobCancelled);
    std::vector<std::string> sent = NewRequests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back(), "XA000200");

    ASSERT_EQ(conn->StartMeasuring(nullptr, nullptr), comm::kOk);
    recorder.Record(50);
    // Cancels at the first position above zero, hence after a single block has been read.
    ScriptedProgress cancelReceive(1);
    NewRequests();
    EXPECT_EQ(conn->ReceiveFile(3, &image, 0, 0, &cancelReceive), comm::kJobCancelled);
    sent = NewRequests();
    EXPECT_EQ(sent, (std::vector<std::string>{"XS000303B", "XR00010", "XA000200"}));

    recorder.Record(50);  // the records of the cancelled fetch stay in the recorder
    NewRequests();
    conn->WakeBackgroundJob();  // a cancel signalled before the transfer is taken back by it
    CMemFile values;
    EXPECT_EQ(conn->ReceiveFile(3, &values, 0, 0, nullptr), comm::kOk);
    // 50 recordings left from the cancelled fetch and 50 new ones, each of two channels with 12
    // bytes.
    EXPECT_EQ(values.GetLength(), 100u * 2u * 12u);
}

// A reservation held elsewhere refuses the transfer and leaves a stop signal
// for the background job in place.
TEST_F(FileTransfer, ARefusedTransferKeepsTheCancelSignal)
{
    ASSERT_EQ(conn->Lock(), comm::kOk);
    conn->WakeBackgroundJob();
    CMemFile status;
    EXPECT_EQ(conn->ReceiveFile(4, &status, 0, 0, nullptr), comm::kConnectionLocked);
    // A zero wait only polls: WAIT_OBJECT_0 means the event is still signalled. A transfer that
    // had got the reservation would have taken the signal back.
    EXPECT_EQ(conn->CancelEvent().Wait(0), WAIT_OBJECT_0);
    conn->Unlock();
}
