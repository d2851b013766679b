// The Profibus device connection against the recorder's Profibus face on the
// simulated DP board: job codes and payloads, status heads, device errors and
// file pieces.
#include "DeviceLink.h"
#include "PBLink.h"

#include "COMM/connections/AutoMode.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/ProfiBusResults.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQAutoMode.h"
#include "Lib/status/KorQStatus.h"
#include "PLATFORM/files/MemFile.h"
#include "PLATFORM/sync/Event.h"

#include "PLATFORM/testing/HexBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace korqdev;
using devtest::PBLink;
using devtest::ScriptedProgress;

namespace {

using plat::testing::ByteString;

// 2025-03-07 14:30:15 as the device time record.
const uint8_t kDeviceTime[7] = {0x98, 0x3A, 0x1E, 0x0E, 0x07, 0x03, 0x19};
// 2000-02-01 00:30 as the start time record.
const uint8_t kStartRecord[5] = {0x1E, 0x00, 0x01, 0x02, 0x00};

// The caller of `GetLastStatus` owns the returned object. A null status yields `msUnknown`, which
// none of the cases expects, so it can't pass for a real state.
MeasStateTp LastState(CKorQDevPBConnection* conn)
{
    KorQStatus* status = nullptr;
    EXPECT_EQ(conn->GetLastStatus(&status), comm::kOk);
    std::unique_ptr<KorQStatus> owned(status);
    return owned ? owned->GetMeasState() : msUnknown;
}

// The payload a job carried: what was sent, then the output area's zeros.
void ExpectPayload(const sim::ProfibusJob& job, const std::string& expected)
{
    // Keeps the checks below within the payload. As a fatal failure it leaves only this helper;
    // the calling test continues.
    ASSERT_GE(job.payload.size(), expected.size());
    EXPECT_EQ(job.payload.substr(0, expected.size()), expected);
    // With an empty `expected` the search starts at 0, so a job without data must carry nothing
    // but zeros.
    EXPECT_EQ(job.payload.find_first_not_of('\0', expected.size()), std::string::npos);
}

TEST(PBConnection, JobsCarryTheirCodesAndPayloadsAndTheStatusHead)
{
    PBLink link;
    ASSERT_EQ(link.initResult, comm::kOk);
    CKorQDevPBConnection* conn = link.conn;
    // The slave has 12 output bytes, of which 3 go to the job's own framing.
    EXPECT_EQ(conn->MaxPayload(), 9);
    // No answer yet: a zeroed head.
    EXPECT_EQ(LastState(conn), msNotStarted);

    // Variables, because the interval is passed by pointer and null means that none is given. It
    // is sent in whole minutes, rounded up: 60 gives 1, while 61 and 90 give 2. Start record and
    // interval take 5 + 4 bytes and so fill the payload of 9 exactly.
    const DWORD m60 = 60, m61 = 61, m90 = 90;
    const struct {
        const char* what;
        std::function<DWORD()> run;
        int code;
        std::string payload;
        MeasStateTp state;  // from the answer's status head
    } cases[] = {
        {"set time", [&] { return conn->SetDeviceTime(kDeviceTime); }, 1,
         std::string(reinterpret_cast<const char*>(kDeviceTime), 7), msNotStarted},
        {"start", [&] { return conn->StartMeasuring(nullptr, nullptr); }, 2, "", msRunning},
        {"stop", [&] { return conn->StopMeasuring(false); }, 4, "", msStopped},
        {"start at", [&] { return conn->StartMeasuring(kStartRecord, nullptr); }, 3, ByteString({0x1E, 0, 1, 2, 0}),
         msWaiting},
        {"interval 90", [&] { return conn->StartMeasuring(kStartRecord, &m90); }, 6,
         ByteString({0x1E, 0, 1, 2, 0, 2, 0, 0, 0}), msWaiting},
        {"interval 60", [&] { return conn->StartMeasuring(kStartRecord, &m60); }, 6,
         ByteString({0x1E, 0, 1, 2, 0, 1, 0, 0, 0}), msWaiting},
        {"interval 61", [&] { return conn->StartMeasuring(kStartRecord, &m61); }, 6,
         ByteString({0x1E, 0, 1, 2, 0, 2, 0, 0, 0}), msWaiting},
        {"stop and clear", [&] { return conn->StopMeasuring(true); }, 5, "", msStopped},
        {"restart", [&] { return conn->Restart(); }, 255, "", msNotStarted},
    };
    // All cases share one link, so their order matters: each expected state follows from the jobs
    // before it, such as stopped after running.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), comm::kOk);
        // Each call returns just the jobs since the previous one, which is why a single job is
        // expected every time.
        const std::vector<sim::ProfibusJob> jobs = link.NewJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].code, c.code);
        EXPECT_EQ(jobs[0].flags, 0);
        ExpectPayload(jobs[0], c.payload);
        EXPECT_EQ(LastState(conn), c.state);
    }
    // The clock text runs day, month, year, then time: 07 03 2025 14:30:15. It is read after all
    // the jobs, so neither the starts nor the restart may have changed the time set first.
    link.recorder.WithDevice([](sim::RecorderDevice& device) { EXPECT_EQ(device.Clock(), "07032025143015"); });
}

TEST(PBConnection, RefusedOperationsSendNothing)
{
    PBLink link;
    CKorQDevPBConnection* conn = link.conn;
    const DWORD minutes = 30;
    // As a `DWORD` this is 4294967266. It has to be refused, not taken for a very long interval.
    const DWORD negative = DWORD(-30);  // a negative interval as the caller's signed count
    CMemFile file;
    // Two kinds of refusal: `kNotSupported` for operations this connection doesn't have at all,
    // `kInvalidArgument` for a bad argument or a file type that can't go in that direction.
    const struct {
        const char* what;
        std::function<DWORD()> run;
        DWORD result;
    } cases[] = {
        {"interval without start", [&] { return conn->StartMeasuring(nullptr, &minutes); }, comm::kInvalidArgument},
        {"negative interval", [&] { return conn->StartMeasuring(kStartRecord, &negative); }, comm::kInvalidArgument},
        {"no time", [&] { return conn->SetDeviceTime(nullptr); }, comm::kInvalidArgument},
        {"clear alone", [&] { return conn->ClearMeasMemory(); }, kNotSupported},
        {"telegram", [&] { return conn->ExchangeTelegram(nullptr, nullptr, 0); }, kNotSupported},
        {"send status file", [&] { return conn->SendFile(4, &file, 0, 0, nullptr); }, comm::kInvalidArgument},
        {"receive settings", [&] { return conn->ReceiveFile(2, &file, 0, 0, nullptr); }, comm::kInvalidArgument},
        {"receive values", [&] { return conn->ReceiveFile(3, &file, 0, 0, nullptr); }, comm::kInvalidArgument},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.run(), c.result) << c.what;
        // The result alone would not show whether the refusal came before or after a job went out
        // to the device.
        EXPECT_TRUE(link.NewJobs().empty()) << c.what;
    }
}

TEST(PBConnection, DeviceErrorBitsLastSetBitWins)
{
    PBLink link;
    // The bits are tested from low to high and a later one replaces the result: 0x1C holds 0x04,
    // 0x08 and 0x10 and gives the code of 0x10. An error answer with none of the four known bits,
    // as with 0x00 or 0x03, counts as a busy device.
    const struct {
        int bits;
        DWORD result;
    } cases[] = {
        {0x00, comm::kDeviceBusy}, {0x04, 0x40003}, {0x08, 0x40009}, {0x10, 0x40005},
        {0x20, 0x40007},           {0x24, 0x40007}, {0x0C, 0x40009}, {0x1C, 0x40005},
        {0x3C, 0x40007},           {0x03, comm::kDeviceBusy},
    };
    for (const auto& c : cases) {
        link.face.SetFaults({.errorBits = c.bits});
        EXPECT_EQ(link.conn->Restart(), c.result) << std::hex << c.bits;
    }
}

TEST(PBConnection, ShortAnswers)
{
    // Of the input area 3 bytes are framing and the status head takes 9 more, so 8 input bytes
    // can't hold a head. The error bits need 4 bytes behind it: 15 - 3 - 9 leaves 3, which is too
    // few, and 16 leaves 4.
    const struct {
        const char* what;
        std::vector<uint8_t> slave;  // output 12; input as given
        int errorBits;
        DWORD result;
    } cases[] = {
        {"no status head", {0x2B, 0x17}, -1, comm::kInternalError},          // 8 input bytes: 5 of payload
        {"error without its bits", {0x2B, 0x1E}, 0x20, comm::kDPInvalidReply},  // 15: head and 3 bytes
        {"error with its bits", {0x2B, 0x1F}, 0x20, kDeviceError20},          // 16: head and 4 bytes
    };
    for (const auto& c : cases) {
        PBLink link(c.slave);
        link.face.SetFaults({.errorBits = c.errorBits});
        EXPECT_EQ(link.conn->StopMeasuring(false), c.result) << c.what;
    }
}

TEST(PBConnection, SlaveOutputAreaSetsThePayload)
{
    // The payload is the output area less 3 bytes: 12 gives 9 and 4 gives 1. With 3 nothing would
    // be left, so the setup fails and `MaxPayload` still reports 9; the figure means something
    // only after a successful setup.
    const struct {
        std::vector<uint8_t> slave;
        DWORD result;
        int payload;
    } cases[] = {
        {devtest::kOut12In32, comm::kOk, 9},
        {devtest::kOut4In32, comm::kOk, 1},
        {{0x22, 0x5F}, kNoPayloadRoom, 9},  // 3 output bytes
    };
    for (const auto& c : cases) {
        PBLink link(c.slave);
        EXPECT_EQ(link.initResult, c.result);
        EXPECT_EQ(link.conn->MaxPayload(), c.payload);
    }
}

TEST(PBConnection, AJobWhileTheAutoModeTransfersIsRefused)
{
    PBLink link;
    auto* am = new CKorQPBAutoMode(link.conn);
    ASSERT_EQ(link.conn->ActivateAutoMode(am, true), comm::kOk);
    ASSERT_EQ(am->EnableTransfer(OptProfibusDP), comm::kOk);
    // The refusal must leave the running transfer alone, hence the check that no job reached the
    // device.
    EXPECT_EQ(link.conn->Restart(), comm::kAutoModeRunning);
    EXPECT_TRUE(link.NewJobs().empty());
    CEvent stopped(false, true);
    const DWORD stop = am->DisableTransfer(&stopped);
    ASSERT_TRUE(stop == comm::kOk || stop == comm::kStatusBusy) << stop;
    // Jobs are accepted again only once the transfer has really ended, so the restart has to wait
    // for the event even if the stop returned at once.
    ASSERT_EQ(stopped.Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(link.conn->Restart(), comm::kOk);
}

// Sending the device parameters in pieces.
class PBSendFile : public ::testing::Test {
protected:
    const std::string text = "[Device]\r\nNetMode=3\n";  // 20 bytes
    // Built from the buffer of `text`, which must therefore be declared first.
    CMemFile source{text.data(), uint32_t(text.size())};
};

TEST_F(PBSendFile, PiecesFitTheOutputArea)
{
    PBLink link;
    ScriptedProgress progress;
    ASSERT_EQ(link.conn->SendFile(1, &source, 0, 0, &progress), comm::kOk);
    const std::vector<sim::ProfibusJob> jobs = link.NewJobs();
    ASSERT_EQ(jobs.size(), 5u);
    // Job 36 opens the file with its type and its length of 20 in four bytes, low byte first. Each
    // job 37 carries a count and up to 8 bytes, as one of the 9 payload bytes goes to the count: 8
    // + 8 + 4. Job 38 closes the file, and its 0 marks it as complete.
    const struct {
        int code;
        std::string payload;
    } expected[] = {
        {36, ByteString({1, 20, 0, 0, 0})},
        {37, char(8) + text.substr(0, 8)},
        {37, char(8) + text.substr(8, 8)},
        {37, char(4) + text.substr(16)},
        {38, ByteString({0})},
    };
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i].code, expected[i].code) << i;
        EXPECT_EQ(jobs[i].flags, 2) << i;
        ExpectPayload(jobs[i], expected[i].payload);
    }
    EXPECT_EQ(progress.High(), 20u);
    EXPECT_EQ(progress.Pos(), 20u);
    EXPECT_EQ(link.recorder.ReceivedFiles().at(1), text);
}

TEST_F(PBSendFile, AnOutputAreaOfFourBytesCarriesNoPiece)
{
    PBLink link(devtest::kOut4In32);
    // The payload is a single byte here, which the count alone would fill. The send is refused
    // before the opening job, so the device is not left with a file begun.
    EXPECT_EQ(link.conn->SendFile(1, &source, 0, 0, nullptr), kNoPayloadRoom);
    EXPECT_TRUE(link.NewJobs().empty());
}

TEST_F(PBSendFile, CancelAndShortReadEndTheFileAsCancelled)
{
    // Promises more bytes than it holds.
    class ShortFile : public CMemFile {
    public:
        using CMemFile::CMemFile;
        // Announces 24 bytes while 20 exist: two full pieces go out, then the third read gets 4
        // bytes instead of 8.
        uint32_t GetLength() const override { return CMemFile::GetLength() + 4; }
    };
    ShortFile shortSource(text.data(), uint32_t(text.size()));
    ScriptedProgress cancelling(8);
    const struct {
        const char* what;
        CFile* file;
        CTransferProgress* progress;
        DWORD result;
        size_t pieces;
    } cases[] = {
        {"cancel", &source, &cancelling, comm::kJobCancelled, 2},  // asked after each piece
        {"short read", &shortSource, nullptr, comm::kInternalError, 2},  // the third comes short
    };
    for (const auto& c : cases) {
        // A new link for each case, so that no file from an earlier case can satisfy or spoil the
        // check of the received files.
        PBLink link;
        EXPECT_EQ(link.conn->SendFile(1, c.file, 0, 0, c.progress), c.result) << c.what;
        const std::vector<sim::ProfibusJob> jobs = link.NewJobs();
        // The opening and the closing job are sent even when the transfer breaks off, hence the 2
        // on top of the pieces.
        ASSERT_EQ(jobs.size(), c.pieces + 2) << c.what;
        EXPECT_EQ(jobs.back().code, 38) << c.what;
        // The 1 in the closing job tells the device to drop the file, so nothing is stored under
        // type 1 afterwards.
        ExpectPayload(jobs.back(), ByteString({1}));
        EXPECT_EQ(link.recorder.ReceivedFiles().count(1), 0u) << c.what;
    }
}

TEST(PBReceiveFile, FilesComeInPiecesOfTheInputArea)
{
    PBLink link;
    link.recorder.Record(0);
    const struct {
        int type;
        std::string contains;
    } cases[] = {
        {1, "[Device]\r\nName=Profibus recorder\r\n"},
        {4, "MeasState=NotStarted"},
    };
    for (const auto& c : cases) {
        CMemFile target;
        // Receiving must replace the contents, not overwrite their start. The 46 old bytes are
        // longer than the 34 of the type 1 file, so a leftover tail would fail the exact
        // comparison.
        target.Write("old contents, longer than any piece of the new", 46);
        ScriptedProgress progress;
        ASSERT_EQ(link.conn->ReceiveFile(c.type, &target, 0, 0, &progress), comm::kOk) << c.type;
        const std::string got(target.Bytes().begin(), target.Bytes().end());
        EXPECT_NE(got.find(c.contains), std::string::npos) << got;
        // Only this file is known in full; for the other a single line is looked for.
        if (c.type == 1) {
            EXPECT_EQ(got, c.contains);
        }
        const std::vector<sim::ProfibusJob> jobs = link.NewJobs();
        ASSERT_GE(jobs.size(), 3u);
        EXPECT_EQ(jobs[0].code, 39);
        // Jobs that fetch a file carry flag 1, those that send one carry 2.
        EXPECT_EQ(jobs[0].flags, 1);
        ExpectPayload(jobs[0], ByteString({c.type}));
        // 32 input bytes: 29 of payload, 9 of them the head, 1 the count.
        EXPECT_EQ(jobs.size(), 2 + (got.size() + 18) / 19) << c.type;
        EXPECT_EQ(jobs.back().code, 40);
        // The total is known from the device's answer, and the position must reach it exactly.
        EXPECT_EQ(progress.High(), got.size());
        EXPECT_EQ(progress.Pos(), got.size());
    }
}

TEST(PBReceiveFile, BadAnswersAndCancel)
{
    // A well-formed answer with wrong contents gives `kDPInvalidReply`, while an input area too
    // small for the file head gives `kInternalError`. A cancel by the user is reported as such and
    // not as an error of the transfer.
    const struct {
        const char* what;
        std::vector<uint8_t> slave;
        sim::ProfibusFaults faults;
        uint32_t cancelAt;
        DWORD result;
    } cases[] = {
        {"wrong file id", devtest::kOut12In32, {.wrongFileId = true}, 0, comm::kDPInvalidReply},
        {"short piece", devtest::kOut12In32, {.shortPiece = true}, 0, comm::kDPInvalidReply},
        {"no file head", {0x2B, 0x1F}, {}, 0, comm::kInternalError},  // 4 bytes after the head
        {"cancel", devtest::kOut12In32, {}, 1, comm::kJobCancelled},
    };
    for (const auto& c : cases) {
        PBLink link(c.slave);
        link.face.SetFaults(c.faults);
        CMemFile target;
        ScriptedProgress progress(c.cancelAt);
        EXPECT_EQ(link.conn->ReceiveFile(1, &target, 0, 0, &progress), c.result) << c.what;
    }
}

}  // namespace
