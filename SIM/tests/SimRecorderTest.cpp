/*
 * Checks the simulated recorder at three levels: the framing of telegrams, the answers of a
 * RecorderDevice called directly, and a SimRecorder serving one end of a pseudo-terminal. The
 * device tests pass bare payloads to Answer, without address or checksum, while the terminal tests
 * send whole frames and compare the bytes that come back. A device keeps its clock, measuring
 * state, records and running transfer between calls, so the lines of a device test depend on the
 * ones before them and cannot be reordered.
 */
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimRecorder.h"
#include "SIM/recorder/SimTelegram.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace sim;

TEST(SimTelegram, FramesAndParsesItsOwnTelegrams)
{
    // The checksum is the sum of the address and payload characters modulo 256, in decimal: 408 -
    // 256 = 152. The literal is split after \x02 because a hex escape would otherwise take in the
    // digits that follow.
    EXPECT_EQ(Frame(1, "G00000"), std::string("\x02" "01G00000152\x03"));
    // Just the low byte of the address is sent, as two hex digits: 0x1AB becomes AB.
    EXPECT_EQ(Frame(0x1AB, "b00000"), std::string("\x02" "ABb00000") + Checksum("ABb00000") + "\x03");

    const ParsedTelegram t = ParseTelegram("xx" + Frame(1, "P00003001") + "rest", 4);
    ASSERT_EQ(t.verdict, ParsedTelegram::kComplete);
    EXPECT_EQ(t.payload, "P00003001");
    EXPECT_EQ(t.address, 1);
    // The two bytes of noise before STX count as consumed. The telegram itself has 16: STX, 2 for
    // the address, 9 of payload, 3 for the checksum and ETX.
    EXPECT_EQ(t.consumed, 2 + 16u);

    // The sum 565 leaves 53, which is padded to three characters with a space in front; with the
    // space behind it the telegram is invalid.
    EXPECT_EQ(ParseTelegram(std::string("\x02" "01P00003001 53\x03"), 4).verdict, ParsedTelegram::kComplete);
    EXPECT_EQ(ParseTelegram(std::string("\x02" "01P0000300153 \x03"), 4).verdict, ParsedTelegram::kInvalid);
    // The header announces three data characters and one has come, so the parser asks for more
    // instead of rejecting the telegram.
    EXPECT_EQ(ParseTelegram(std::string("\x02" "01P000030"), 4).verdict, ParsedTelegram::kNeedMore);
    // The last argument is the number of length digits in the header, so with 3 the empty telegram
    // is one character shorter.
    EXPECT_EQ(ParseTelegram(std::string("\x02" "1FG0000126\x03"), 3).payload, "G0000");
}

TEST(RecorderDevice, AnswersRequestsAndTransfersFiles)
{
    RecorderConfig config;
    config.identification = "ID";
    config.files[2] = std::string(1000, 'p');
    config.blockSize = 400;
    RecorderDevice device(config);

    EXPECT_EQ(device.Answer("G00000"), "g00062ID" + std::string(60, ' '));
    EXPECT_EQ(device.Answer("E00000"), "e00030230002301022990100001010009900");
    EXPECT_EQ(device.Answer("B00015100070320251405"), "B00000");
    // The last twelve digits set by the B telegram come back at offset 54 of the identification
    // answer.
    EXPECT_EQ(device.Answer("G00000").substr(54, 12), "070320251405");
    EXPECT_EQ(device.Answer("P00003001"), "p00000");
    EXPECT_EQ(device.Answer("M20000"), "m20000");
    EXPECT_EQ(device.Answer("XS000301B"), "xE0000");  // no such file
    EXPECT_EQ(device.Answer("XS000302B"), "xF001002B0001000");
    // The length counts the six counter digits too: 6 + 400 = 406. The 1000 bytes go out as 400,
    // 400 and 200, and the request after them gets xE0000.
    EXPECT_EQ(device.Answer("XR00010"), "xD0406000000" + std::string(400, 'p'));
    EXPECT_EQ(device.Answer("XR00011"), "xD0406000001" + std::string(400, 'p'));
    EXPECT_EQ(device.Answer("XR00012"), "xD0206000002" + std::string(200, 'p'));
    EXPECT_EQ(device.Answer("XR00013"), "xE0000");

    EXPECT_EQ(device.Answer("XF001001B0000005"), "xF0000");
    // The length again includes the counters, 6 + 3 = 9. The file is put together from the blocks
    // abc and de, five bytes as the XF header announced.
    EXPECT_EQ(device.Answer("XD0009000000abc"), "xD0000");
    EXPECT_EQ(device.Answer("XD0008000001de"), "xD0000");
    EXPECT_EQ(device.Answer("XE0000"), "a00000");
    EXPECT_EQ(device.ReceivedFiles().at(1), "abcde");
    EXPECT_EQ(device.Answer("XA000200"), "xA0000");
}

class SimRecorderOnPty : public ::testing::Test {
protected:
    // Returns what arrived within the time limit, which may be shorter than asked. To check for
    // silence, a test asks for a single byte with a short limit, since it has to wait that limit
    // out.
    std::string Exchange(const std::string& request, size_t answerBytes, int ms = 3000)
    {
        plat::testing::WriteAll(pty.Slave(), request);
        return plat::testing::ReadFor(pty.Slave(), answerBytes, ms);
    }

    // A recorder is a local of the test body and is destroyed before the fixture, so the terminal
    // outlives the recorder that uses its master side.
    plat::testing::PtyPair pty;
};

TEST_F(SimRecorderOnPty, AnswersWithFaultsAsSwitched)
{
    RecorderConfig config;
    config.address = 5;
    SimRecorder recorder(config);
    recorder.Start(pty.Master());
    const std::string request = Frame(5, "L10000");
    const std::string answer = Frame(5, "l10000");

    struct Case {
        const char* name;
        RecorderFaults faults;
        std::string expected;
    };
    // Each object switches on one fault, so a failing case points to that fault alone.
    RecorderFaults busy, garbage, noEtx, other, echo, badSum;
    busy.busyAnswers = 1;
    garbage.garbageBeforeStx = true;
    noEtx.noEtx = true;
    other.otherAddress = true;
    echo.echo = true;
    badSum.wrongChecksum = true;
    std::string wrong = answer;
    // Raises the last checksum digit by one, with 9 wrapping to 0 so that it stays a digit. Here
    // the checksum 194 becomes 195.
    wrong[wrong.size() - 2] = wrong[wrong.size() - 2] == '9' ? '0' : char(wrong[wrong.size() - 2] + 1);
    const Case cases[] = {
        {"plain", {}, answer},
        {"busy", busy, Frame(5, "b00000")},
        {"garbage", garbage, "\x55\xAA#" + answer},
        {"no ETX", noEtx, answer.substr(0, answer.size() - 1)},
        {"other address", other, Frame(6, "l10000")},
        {"echo", echo, request + answer},
        {"wrong checksum", badSum, wrong},
    };
    for (const Case& c : cases) {
        recorder.SetFaults(c.faults);
        EXPECT_EQ(Exchange(request, c.expected.size()), c.expected) << c.name;
    }
    // A request to another address, or one whose checksum is wrong, stays unanswered.
    recorder.SetFaults({});
    std::string damaged = request;
    // Flipping the lowest bit turns a digit into its neighbour, here 162 into 163, so the telegram
    // keeps its form and just the sum is wrong.
    damaged[damaged.size() - 2] ^= 1;
    EXPECT_EQ(Exchange(Frame(4, "L10000") + damaged, 1, 300).size(), 0u);
    // Nine telegrams were sent, seven in the cases and two that got no answer. Eight are counted,
    // so a request can be on the list without having been answered.
    EXPECT_EQ(recorder.Requests().size(), 8u);
}

// One recorder for several devices of a line: it answers each of its
// addresses from that address, and no other.
TEST_F(SimRecorderOnPty, AnswersFurtherAddressesFromThem)
{
    RecorderConfig config;
    config.address = 5;
    config.moreAddresses = {7};
    SimRecorder recorder(config);
    recorder.Start(pty.Master());
    // 0xFF reaches the recorder whatever its address is, and the answer carries its main address
    // 5, not 7.
    for (const int address : {5, 7, 0xFF}) {
        const std::string answer = Frame(address == 0xFF ? 5 : address, "l10000");
        EXPECT_EQ(Exchange(Frame(address, "L10000"), answer.size()), answer) << address;
    }
    // Address 6 lies between the two configured ones and stays silent, so the addresses are a list
    // and not a range.
    EXPECT_EQ(Exchange(Frame(6, "L10000"), 1, 300).size(), 0u);
}

TEST_F(SimRecorderOnPty, PacesAtTheLineRateAndSplitsAnswers)
{
    RecorderConfig config;
    SimRecorder recorder(config);
    RecorderFaults faults;
    faults.paceBaud = 9600;  // 960 bytes/s
    // The 75-byte answer goes out in pieces of 20, 20, 20 and 15 bytes.
    faults.chunkSize = 20;
    faults.chunkGapMs = 30;
    recorder.SetFaults(faults);
    recorder.Start(pty.Master());

    const auto start = std::chrono::steady_clock::now();
    // 75 bytes are 6 of header, 62 of data and 7 of framing.
    const std::string answer = Exchange(Frame(1, "G00000"), 75);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.size(), 75u);
    // The 13-byte request and the answer but its last piece (59 bytes) take
    // about 75 ms on the line, and the three gaps 90 ms.
    EXPECT_GE(took, std::chrono::milliseconds(150));
}

TEST(RecorderDevice, KeepsStateRecordsAndAddress)
{
    RecorderConfig config;
    config.address = 3;
    config.channels = {{400, 0}};
    config.recordCapacity = 4;
    config.networkFrequency = 60;
    config.password = "30571946";
    RecorderDevice device(config);
    EXPECT_EQ(device.Answer("G00000").substr(66), "60");
    // A wrong password gets the same answer as the right one; only LoggedIn tells them apart.
    EXPECT_EQ(device.Answer("L000083057194X"), "l00000");
    EXPECT_FALSE(device.LoggedIn());
    EXPECT_EQ(device.Answer("L0000830571946"), "l00000");
    EXPECT_TRUE(device.LoggedIn());
    EXPECT_EQ(device.Answer("L10000"), "l10000");
    EXPECT_FALSE(device.LoggedIn());
    EXPECT_TRUE(device.Answers(3));
    EXPECT_TRUE(device.Answers(0xFF));
    EXPECT_FALSE(device.Answers(4));

    EXPECT_EQ(device.Answer("K0001407032025140509"), "k00000");
    EXPECT_EQ(device.Clock(), "07032025140509");
    device.Record(2);
    EXPECT_EQ(device.StoredRecords(), 0u);  // not measuring
    // The clock was set to 14:05:09 and the start is at 14:08:00, so the device waits and stores
    // nothing until that time is reached.
    EXPECT_EQ(device.Answer("M3001407032025140800"), "m30000");  // three minutes later
    EXPECT_EQ(device.State(), MeasuringState::kWaiting);
    device.Record(1);
    EXPECT_EQ(device.State(), MeasuringState::kWaiting);
    device.Record(2);
    EXPECT_EQ(device.State(), MeasuringState::kRunning);
    EXPECT_EQ(device.StoredRecords(), 2u);
    device.Record(3);
    // Two records and three more make five, one above the capacity of 4. The status text read
    // below reports it as Buffer=Overrun.
    EXPECT_EQ(device.StoredRecords(), 4u);  // the oldest went
    EXPECT_EQ(device.Answer("XS000304B").substr(0, 9), "xF001004B");
    std::string text;
    for (char counter = '0';; ++counter) {
        const std::string block = device.Answer(std::string("XR0001") + counter);
        if (block == "xE0000")
            break;
        // The first 12 characters are xD, four length digits and six counter digits; the text
        // follows them.
        text += block.substr(12);
    }
    EXPECT_NE(text.find("MeasState=Running\r\n"), std::string::npos);
    EXPECT_NE(text.find("Buffer=Overrun\r\n"), std::string::npos);
    EXPECT_NE(text.find("MeasRecordingType=StartAtTime\r\n"), std::string::npos);

    // Measured values: a repeated counter resends, the end takes them out.
    EXPECT_EQ(device.Answer("XS000303B"), "xF001003B0000048");
    // Four records of 12 bytes make the 48 announced. Asking again for counter 0 must not move the
    // transfer on, or a PC that missed a block could not get it back.
    const std::string first = device.Answer("XR00010");
    EXPECT_EQ(device.Answer("XR00010"), first);
    EXPECT_EQ(first.size(), 12u + 48u);
    // Each record starts with the channel's PNU, little-endian.
    EXPECT_EQ(first.substr(12, 3), std::string("\x90\x01\x00", 3));
    EXPECT_EQ(device.Answer("XR00011"), "xE0000");
    // The records are dropped only when the transfer has reached its end, not as the blocks are
    // sent.
    EXPECT_EQ(device.StoredRecords(), 0u);

    EXPECT_EQ(device.Answer("M40000"), "m40000");
    EXPECT_EQ(device.State(), MeasuringState::kStopped);
    // Over an interval: waiting, running for it, then stopped.
    EXPECT_EQ(device.Answer("M600190703202514160000002"), "m60000");
    device.Record(3);  // up to 14:15
    EXPECT_EQ(device.State(), MeasuringState::kWaiting);
    // The M6 telegram ends in 00002, the length of the interval. Both records of this call are
    // stored, and the next call stores none and stops the measurement.
    device.Record(2);
    EXPECT_EQ(device.State(), MeasuringState::kRunning);
    EXPECT_EQ(device.StoredRecords(), 2u);
    device.Record(1);
    EXPECT_EQ(device.State(), MeasuringState::kStopped);
    EXPECT_EQ(device.StoredRecords(), 2u);
    EXPECT_EQ(device.Answer("R00000"), "r00000");
    EXPECT_EQ(device.State(), MeasuringState::kNotStarted);
    EXPECT_EQ(device.Answer("P00003007"), "p00000");
    EXPECT_EQ(device.Address(), 3);  // until the answer went out
    // The new address takes effect in this separate step, so the answer to the P telegram can
    // still leave from the address that was asked.
    device.ApplyPendingAddress();
    EXPECT_EQ(device.Address(), 7);
}

// A recorder sends its record memory in blocks of whole records, so the PC
// can store each block as it comes.
TEST(RecorderDevice, SendsMeasuredValuesInBlocksOfWholeRecords)
{
    RecorderConfig config;
    config.address = 3;
    config.recordCapacity = 100;
    RecorderDevice device(config);
    std::string records;
    // Each record repeats one letter and its neighbours have others, so a lost, doubled or swapped
    // neighbour shows in the final comparison.
    for (char r = 0; r < 50; ++r) records += std::string(RecorderDevice::kRecordSize, char('A' + r % 26));
    // The records go straight into the memory; no measurement has to be started. The 50 of them
    // stay below the capacity of 100, so none is pushed out.
    device.StoreRecords(records);
    ASSERT_EQ(device.Answer("XS000303B"), "xF001003B0000600");
    std::string sent;
    for (char counter = '0';; ++counter) {
        const std::string block = device.Answer(std::string("XR0001") + counter);
        if (block == "xE0000") break;
        const std::string data = block.substr(12);
        // A block may stay below the block size to end on a record: with 512 bytes, at most 42
        // records or 504 bytes fit.
        EXPECT_EQ(data.size() % RecorderDevice::kRecordSize, 0u) << data.size();
        EXPECT_LE(data.size(), config.blockSize);
        sent += data;
    }
    EXPECT_EQ(sent, records);
}

TEST(RecorderDevice, ServesBackTheTextsItReceivedAndCountsFirmware)
{
    RecorderDevice device(RecorderConfig{});
    EXPECT_EQ(device.Answer("XF001002B0000005"), "xF0000");
    EXPECT_EQ(device.Answer("XD0011000000a=1\rb"), "xD0000");
    EXPECT_EQ(device.Answer("XE0000"), "a00000");
    // The text just received is now offered under the same number, with its size, and the carriage
    // return in it comes back unchanged.
    EXPECT_EQ(device.Answer("XS000302B"), "xF001002B0000005");
    EXPECT_EQ(device.Answer("XR00010"), "xD0011000000a=1\rb");
    // A file sent as 00A is counted in FirmwareBytes: three bytes for fw!.
    EXPECT_EQ(device.Answer("XF001000A0000003"), "xF0000");
    EXPECT_EQ(device.Answer("XD0009000000fw!"), "xD0000");
    EXPECT_EQ(device.Answer("XE0000"), "a00000");
    EXPECT_EQ(device.FirmwareBytes(), 3u);
    // Neither the first text nor the firmware named a baud rate, so it is still 0. The settings
    // text below sets it with its Baudrate line.
    EXPECT_EQ(device.LineBaud(), 0u);
    EXPECT_EQ(device.Answer("XF001002B0000025"), "xF0000");
    EXPECT_EQ(device.Answer("XD0031000000[Settings]\rBaudrate=19200\r"), "xD0000");
    EXPECT_EQ(device.Answer("XE0000"), "a00000");
    EXPECT_EQ(device.LineBaud(), 19200u);
}
