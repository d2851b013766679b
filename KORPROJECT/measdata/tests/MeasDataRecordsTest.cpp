/*
 * Pins down the stored byte layout of device, channel and value records, and what an element does
 * with bad input. One helper writes an element through a real file and returns the bytes, the
 * other hands bytes to Read() and reports the outcome. Both directions are compared with literal
 * bytes, so the same layout mistake in reading and writing cannot cancel itself out.
 */
#include "KORPROJECT/measdata/MeasDataElem.h"
#include "KORPROJECT/measdata/tests/MeasDataTestSupport.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/mmfile/MMFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace measdata::testing;
using plat::testing::TempDir;

// The bytes an element writes, through a real file.
std::string Written(const MeasDataElem& element, bool& ok)
{
    TempDir tmp;
    const std::string path = tmp.File("rec");
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
    // A refused write does not end the helper: the bytes that went out before the refusal are
    // returned as well.
    ok = element.Write(file);
    file.Close();
    return TempDir::Read(path);
}

// Tag and position are taken even after a failed read, because the tests also fix how far such a
// read gets.
struct ReadResult {
    bool ok;
    uint8_t tag;
    uint32_t consumed;
};

ReadResult ReadBack(std::string bytes, MeasDataElem& element)
{
    bytes.push_back('\0');  // the buffer needs a byte; it is not part of the record
    CMMFile file(static_cast<void*>(bytes.data()), uint32_t(bytes.size() - 1));
    const bool ok = element.Read(file);
    return {ok, element.GetType(), file.GetPosition()};
}

TEST(MeasDataRecordsTest, ConformanceBytes)
{
    const VkTime stamp = Dec9(9, 47, 31, 250);
    MeasDataElem device = Device("Q1");
    device.Device().dataStart = 0;
    struct Case {
        const char* what;
        MeasDataElem element;
        std::string bytes;
    };
    // Numbers are little-endian: 90 01 is type 400. A value takes 1 byte of tag, 2 of type, 1 of
    // index, 8 of double, 4 of seconds and 2 of milliseconds, 18 in all. A name is a two-byte
    // length and its characters, 02 00 51 31 for Q1.
    const Case cases[] = {
        {"value 400.1", Value(400, 1, 230.5, stamp), Hex("04 90 01 01 00 00 00 00 00 D0 6C 40 B3 23 19 6B FA 00")},
        {"channel 401.2", Channel(401, 2, 600), Hex("02 91 01 02 58 02 00 00")},
        {"device Q1", device,
         Hex("01 02 00 03 00 02 00 51 31 00 00 00 00 00 C0 6C 40 32 00 00 00 00 00 00 00 FF FF FF FF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        EXPECT_EQ(ToHex(Written(c.element, ok)), ToHex(c.bytes));
        EXPECT_TRUE(ok);

        MeasDataElem read;
        const ReadResult result = ReadBack(c.bytes, read);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.tag, c.element.GetType());
        EXPECT_EQ(result.consumed, c.bytes.size());
        EXPECT_EQ(ToHex(Written(read, ok)), ToHex(c.bytes));
    }
}

TEST(MeasDataRecordsTest, DeviceVersionsAndBadTags)
{
    const std::string name = Hex("02 00 51 31");
    // Number 2, name 4, voltage 8 and frequency 4 make 18 bytes, so a version 1 record has 1 + 2 +
    // 18 = 21; the two offsets of version 2 bring it to 29.
    const std::string v1Fields = Hex("03 00") + name + Hex("00 00 00 00 00 C0 6C 40 32 00 00 00");
    const std::string v2Fields = Hex("00 00 00 00 24 00 00 00");
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        uint8_t tag;
        uint32_t consumed;
    };
    // The consumed count shows where a read stops: after 1 byte for an unknown tag, after 3 for
    // version 0. Version 3 is read like version 2 and still refused, with the xx left over. The
    // cut name claims 5 characters but has 2, so the 9 bytes present are used up.
    const Case cases[] = {
        {"version 1", Hex("01 01 00") + v1Fields, true, 1, 19 + 2},
        {"version 2", Hex("01 02 00") + v1Fields + v2Fields, true, 1, 27 + 2},
        {"version 0 reads only the version", Hex("01 00 00") + v1Fields, false, 1, 3},
        {"version 3 reads every field", Hex("01 03 00") + v1Fields + v2Fields + "xx", false, 1, 29},
        {"tag 0", Hex("00") + v1Fields, false, 0, 1},
        {"tag 3", Hex("03") + v1Fields, false, 3, 1},
        {"tag 5", Hex("05") + v1Fields, false, 5, 1},
        {"end of file", "", false, 0, 0},
        {"value cut short", Hex("04 90 01 01 00 00 00 00 00 D0 6C 40 B3 23 19 6B FA"), false, 4, 18 - 1},
        {"channel cut short", Hex("02 91 01 02 58 02 00"), false, 2, 7},
        // A truncated DIR.kqv: every present field must arrive whole.
        {"version cut short", Hex("01 02"), false, 1, 2},
        {"name cut short", Hex("01 02 00 03 00 05 00 51 31"), false, 1, 9},
        {"voltage cut short", Hex("01 02 00") + v1Fields.substr(0, 10), false, 1, 13},
        {"data end cut short", Hex("01 02 00") + v1Fields + v2Fields.substr(0, 6), false, 1, 3 + 18 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasDataElem element;
        const ReadResult result = ReadBack(c.bytes, element);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.tag, c.tag);
        EXPECT_EQ(result.consumed, c.consumed);
        if (c.tag == 1 && c.ok) {
            EXPECT_EQ(element.DeviceName(), "Q1");
        }
    }
}

TEST(MeasDataRecordsTest, WritingWithoutARecordOrAnInvalidVersion)
{
    bool ok = true;
    EXPECT_EQ(Written(MeasDataElem(), ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Written(MeasDataElem(3), ok), "");
    EXPECT_FALSE(ok);
    // Version 0 is refused with the tag already written, version 3 with all 29 bytes written, so a
    // false result does not mean an empty file.
    EXPECT_EQ(ToHex(Written(Device("Q1", 3, 0), ok)), "01");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Written(Device("Q1", 3, 3), ok).size(), 29u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Written(Device("Q1", 3, 1), ok).size(), 21u);
    EXPECT_TRUE(ok);
}

TEST(MeasDataRecordsTest, CopyingTakesTheFieldsOfTheSourcesVersion)
{
    MeasDataElem target = Device("old", 9, 2);
    target.Device().dataStart = 111;
    target.Device().dataEnd = 222;
    // A version 1 record has no data offsets, so the assignment must leave the target's 111 and
    // 222 standing.
    target = Device("Q1", 3, 1);
    EXPECT_EQ(target.GetType(), kMeasTagDevice);
    EXPECT_EQ(target.Device().version, 1);
    EXPECT_EQ(target.Device().deviceNumber, 3);
    EXPECT_EQ(target.DeviceName(), "Q1");
    EXPECT_EQ(uint32_t{target.Device().dataStart}, 111u);
    EXPECT_EQ(uint32_t{target.Device().dataEnd}, 222u);

    MeasDataElem value = Value(400, 1, 230.5, Dec9(9, 0, 0));
    MeasDataElem copy;
    copy = value;
    EXPECT_EQ(Describe(copy), Describe(value));
    // After the assignment GetData() must point into the copy itself, not at the source's record.
    EXPECT_EQ(copy.GetData(), &copy.Value());
    copy = MeasDataElem(7);
    EXPECT_EQ(copy.GetType(), 7);
}

}  // namespace
