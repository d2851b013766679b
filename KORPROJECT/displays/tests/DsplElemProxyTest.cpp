/*
 * Checks how an element's description is saved to a numbered section of a layout file and loaded
 * again. It covers the exact text written, the round trip, the conversion between pixels and
 * thousandths, the order in which a faulty section is refused, and how unusual values are brought
 * into range. Voltage supplies a complete description to start from, and the files lie in the
 * test's temporary folder. Import reports its findings in the trace, which the tests read through
 * LogCapture.
 */
#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/tests/DisplayTestSupport.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/quantity/RbUnit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using displays::testing::LogCapture;
using plat::testing::ScopedEnv;
using plat::testing::TempDir;
using plat::testing::TempDirTest;

class DsplElemProxyTest : public TempDirTest {
protected:
    // The conformance description.
    static DsplElemProxy Voltage(RbUnit* unit)
    {
        DsplElemProxy proxy;
        proxy.SetRect(0, 0, 160, 320);
        proxy.SetDevId(1);
        // Written in decimal in the file, where it appears as 26214400.
        proxy.SetChnId(0x01900000);
        proxy.SetShowRange(VkRange(0, 230));
        proxy.SetUnitPtr(unit);
        proxy.SetDisplayKind(1);
        return proxy;
    }

    // The folder belongs to the base class, so it exists before these members take their paths
    // from it.
    ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
    std::string layout = tmp.File("layout.ini");
    RbUnit volt{"Volt", "V", 1.0, 0.0};
};

TEST_F(DsplElemProxyTest, ExportWritesTheSectionExactly)
{
    EXPECT_TRUE(Voltage(&volt).Export(layout, 0));
    EXPECT_EQ(TempDir::Read(layout),
              "[DsplElemProxy0]\r\nRect=0,0,160,320\r\ndevID=1\r\nchnID=26214400\r\nShowRangeMin=0.\r\n"
              "ShowRangeMax=230.\r\nUnit=V\r\nDisplayType=1\r\n");
    // The number passed to Export becomes the suffix of the section name.
    EXPECT_TRUE(Voltage(&volt).Export(layout, 3));
    EXPECT_NE(TempDir::Read(layout).find("[DsplElemProxy3]\r\n"), std::string::npos);
}

// A rectangle dragged against the display's edge is kept inside 0..1000, so
// that no side is stored as the "missing" -1.
TEST_F(DsplElemProxyTest, RoundTripAlsoAgainstTheEdge)
{
    const CRect parent(10, 20, 810, 520);
    // The parent is 800 × 500. The second rectangle sticks out by one pixel at the left, top and
    // right; its left side would be -1.25 thousandths and is stored as 0 instead.
    for (const CRect pixels : {CRect(10, 20, 138, 180), CRect(9, 19, 811, 270)}) {
        DsplElemProxy out = Voltage(&volt);
        out.SetRectFromPixels(parent, pixels);
        // Values without an exact short form, so the text must keep enough digits for the
        // comparison to hold after loading.
        out.SetShowRange(VkRange(-0.1, 1e-7));
        ASSERT_TRUE(out.Export(layout, 1));
        DsplElemProxy in;
        ASSERT_TRUE(in.Import(layout, 1));
        CRect a, b;
        out.GetRect(a);
        in.GetRect(b);
        EXPECT_EQ(a, b);
        EXPECT_EQ(in.GetDevId(), 1u);
        EXPECT_EQ(in.GetChnId(), 0x01900000u);
        EXPECT_EQ(in.GetShowRange(), VkRange(-0.1, 1e-7));
        EXPECT_EQ(in.GetUnitName(), "V");
        EXPECT_EQ(in.GetDisplayKind(), 1);
        // Only the unit's name is stored; the pointer stays null until the owner sets it.
        EXPECT_EQ(in.GetUnit(), nullptr);
    }
}

// The parent's origin is taken off first: in the second row (500 - 100) × 1000 / 800 = 500. In the
// third, 2 of 3 pixels give 666.7, so 667, which rounds back to 2. A clamped rectangle does not
// return to its old pixels but to the parent's edges.
TEST_F(DsplElemProxyTest, PixelsAndThousandths)
{
    const struct {
        CRect parent, pixels, rel, back;
    } rows[] = {
        {{0, 0, 800, 500}, {0, 0, 128, 160}, {0, 0, 160, 320}, {0, 0, 128, 160}},
        {{100, 50, 900, 550}, {500, 300, 900, 550}, {500, 500, 1000, 1000}, {500, 300, 900, 550}},
        {{0, 0, 3, 3}, {0, 0, 1, 2}, {0, 0, 333, 667}, {0, 0, 1, 2}},  // rounded
        {{0, 0, 800, 500}, {-1, -1, 801, 501}, {0, 0, 1000, 1000}, {0, 0, 800, 500}},  // clamped
    };
    for (const auto& row : rows) {
        DsplElemProxy proxy;
        proxy.SetRectFromPixels(row.parent, row.pixels);
        CRect rel, back;
        proxy.GetRect(rel);
        proxy.ToPixelRect(back, row.parent);
        EXPECT_EQ(rel, row.rel);
        EXPECT_EQ(back, row.back);
    }
}

// Each section breaks one check; the first failed check ends the import with
// its trace.
TEST_F(DsplElemProxyTest, ImportRefusesInCheckOrder)
{
    // Holds the valid middle part; the rows put Rect before it and DisplayType after it, so that
    // just one of the two is wrong or absent.
    const std::string good = "devID=1\r\nchnID=26214400\r\nShowRangeMin=0\r\nShowRangeMax=230\r\nUnit=V\r\n";
    const struct {
        std::string body;
        const char* trace;
    } rows[] = {
        {"Rect=0,0,160\r\n" + good + "DisplayType=1\r\n", "\tWrong Rect\n"},
        {"Rect=0,-1,160,320\r\n" + good + "DisplayType=1\r\n", "\tWrong Rect\n"},
        {"Rect=0,0,160,320\r\ndevID=-1\r\n", "\tWrong devID\n"},
        {"Rect=0,0,160,320\r\nchnID=5\r\n", "\tWrong devID\n"},
        {"Rect=0,0,160,320\r\ndevID=1\r\nShowRangeMax=230\r\n", "\tWrong chnID\n"},
        {"Rect=0,0,160,320\r\ndevID=1\r\nchnID=7\r\nShowRangeMin=5\r\nShowRangeMax=5.0\r\n",
         "\tshowRangeMin==showRangeMax\n"},
        {"Rect=0,0,160,320\r\ndevID=1\r\nchnID=7\r\nShowRangeMax=5\r\nUnit=\r\n", "\tunitStr empty\n"},
        {"Rect=0,0,160,320\r\n" + good + "DisplayType=0\r\n", "\tillegal displayType\n"},
        {"Rect=0,0,160,320\r\n" + good, "\tillegal displayType\n"},
    };
    for (const auto& row : rows) {
        tmp.Write("layout.ini", "[DsplElemProxy0]\r\n" + row.body);
        DsplElemProxy proxy;
        const LogCapture log(tmp);
        EXPECT_FALSE(proxy.Import(layout, 0)) << row.trace;
        const std::string text = log.Text();
        EXPECT_NE(text.find("Start of BOOL DsplElemProxy::Import(...)\n"), std::string::npos);
        EXPECT_NE(text.find(row.trace), std::string::npos) << row.body;
    }
}

// Fields read before the failed check stay changed; a range is kept in the
// order read.
TEST_F(DsplElemProxyTest, ImportKeepsWhatItReadAndTheRangeOrder)
{
    // DisplayType is missing and is checked last, so all the other fields have been read by the
    // time the import fails.
    tmp.Write("layout.ini", "[DsplElemProxy0]\r\nRect=1,2,3,4\r\ndevID=9\r\nchnID=7\r\nShowRangeMin=10\r\n"
                            "ShowRangeMax=0\r\nUnit=kV\r\n");
    DsplElemProxy proxy;
    EXPECT_FALSE(proxy.Import(layout, 0));
    CRect r;
    proxy.GetRect(r);
    EXPECT_EQ(r, CRect(1, 2, 3, 4));
    EXPECT_EQ(proxy.GetDevId(), 9u);
    EXPECT_EQ(proxy.GetShowRange(), VkRange(10, 0));
    EXPECT_EQ(proxy.GetUnitName(), "kV");
    EXPECT_FALSE(proxy.Import(layout, 1));  // no such section
}

// Hostile sections load as something a save writes back sanely: sides
// ordered and within 0..1000, one device id whatever its sign, and a range
// that is not finite left to the owner.
TEST_F(DsplElemProxyTest, HostileSectionsLoadAsSaneDescriptions)
{
    // Sides are first limited to 0..1000 and then ordered: -50,2000,1200,-7 becomes 0,1000,1000,0
    // and then 0,0,1000,1000. Letters read as 0 without a trace. A device id of -2 wraps to
    // 4294967294, the same as the unsigned spelling, and 1e999 overflows to infinity.
    const struct {
        const char* rect;
        const char* devId;
        const char* min;
        const char* max;
        CRect loaded;
        uint32_t device;
        bool hasRange;
        const char* trace;
    } rows[] = {
        {"-50,2000,1200,-7", "1", "0", "230", CRect(0, 0, 1000, 1000), 1, true, "\tRect -50,2000,1200,-7 taken as 0,0,1000,1000\n"},
        {"600,700,100,200", "1", "0", "230", CRect(100, 200, 600, 700), 1, true, "\tRect 600,700,100,200 taken as 100,200,600,700\n"},
        {"a,b,c,d", "1", "0", "230", CRect(0, 0, 0, 0), 1, true, ""},
        {"0,0,160,320", "-2", "0", "230", CRect(0, 0, 160, 320), 4294967294u, true, ""},
        {"0,0,160,320", "4294967294", "0", "230", CRect(0, 0, 160, 320), 4294967294u, true, ""},
        {"0,0,160,320", "1", "nan", "230", CRect(0, 0, 160, 320), 1, false, "\tShowRange nan..230 not finite, left to the channel\n"},
        {"0,0,160,320", "1", "-inf", "inf", CRect(0, 0, 160, 320), 1, false, "\tShowRange -inf..inf not finite, left to the channel\n"},
        {"0,0,160,320", "1", "1e999", "0", CRect(0, 0, 160, 320), 1, false, "\tShowRange inf..0 not finite, left to the channel\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.rect) + " " + row.devId + " " + row.min + ".." + row.max);
        tmp.Write("layout.ini", std::string("[DsplElemProxy0]\r\nRect=") + row.rect + "\r\ndevID=" + row.devId +
                                    "\r\nchnID=26214400\r\nShowRangeMin=" + row.min + "\r\nShowRangeMax=" +
                                    row.max + "\r\nUnit=V\r\nDisplayType=1\r\n");
        DsplElemProxy proxy;
        const LogCapture log(tmp);
        ASSERT_TRUE(proxy.Import(layout, 0));
        CRect r;
        proxy.GetRect(r);
        EXPECT_EQ(r, row.loaded);
        EXPECT_EQ(proxy.GetDevId(), row.device);
        EXPECT_EQ(proxy.HasShowRange(), row.hasRange);
        // An empty trace column means that the row makes no statement about the log.
        if (*row.trace) {
            EXPECT_NE(log.Text().find(row.trace), std::string::npos) << log.Text();
        }

        // The unit pointer and a range that was not finite are the owner's to supply, so they are
        // filled in before saving.
        proxy.SetUnitPtr(&volt);
        if (!proxy.HasShowRange())
            proxy.SetShowRange(VkRange(0, 230));
        const std::string copy = tmp.File("copy.ini");
        // Emptied for each row, so the import below cannot find a section saved by the row before.
        tmp.Write("copy.ini", "");
        ASSERT_TRUE(proxy.Export(copy, 0));
        DsplElemProxy back;
        ASSERT_TRUE(back.Import(copy, 0));
        CRect written;
        back.GetRect(written);
        EXPECT_EQ(written, row.loaded);
        EXPECT_EQ(back.GetDevId(), row.device);
        // Compared with the saved description rather than the row, because the range may have been
        // replaced by 0..230 above.
        EXPECT_EQ(back.GetShowRange(), proxy.GetShowRange());
    }
}

}  // namespace
