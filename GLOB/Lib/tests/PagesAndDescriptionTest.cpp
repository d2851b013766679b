/*
 * Checks how settings pages are made by name and how help texts are read from a sectioned text
 * file. A page factory registered under a design name is reached through the component's data
 * manager, which passes on the parent, itself and the configuration manager. The registry outlives
 * a single test, so a test that enters a factory also takes it out again. The description tests
 * turn a container name into a section format, the format and a language into a header, and the
 * header into text.
 */
#include "Recorder.h"

#include "Lib/components/DescriptionFile.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/config/CfgFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace korqdev;

// Does nothing but keep the three arguments it was made with, so a test can see what the data
// manager handed to the factory.
class FakePage : public XCfgPage {
public:
    FakePage(int parent, VkCfgDataMgr* data, XCfgManager* manager)
        : parent(parent), data(data), manager(manager)
    {
    }
    uint32_t GetHelpId() const override { return 0; }

    int parent;
    VkCfgDataMgr* data;
    XCfgManager* manager;
};

TEST(PageRegistryTest, DataManagersMakeTheirPagesThroughTheRegistry)
{
    rectest::Recorder recorder;
    XCfgManager manager;
    KorBinaryOutput output(&manager);
    output.SetType(1);
    output.Initialize();
    VkCfgDataMgr* data = output.GetCfgData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Id(), 18815);
    // Without a factory for its design the data manager gives a null page, which callers have to
    // expect.
    EXPECT_EQ(data->MakeDialog(7), nullptr) << "no page entered";

    RegisterPage("KorBinOutDlg", [](int parent, VkCfgDataMgr* d, XCfgManager* m) -> XCfgPage* {
        return new FakePage(parent, d, m);
    });
    // The caller owns the page MakeDialog returns, hence the unique_ptr.
    std::unique_ptr<XCfgPage> page(data->MakeDialog(7));
    auto* fake = dynamic_cast<FakePage*>(page.get());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->parent, 7);
    EXPECT_EQ(fake->data, data);
    EXPECT_EQ(fake->manager, &manager);
    // An empty function takes the entry out again, so the next MakeDialog is back to null.
    RegisterPage("KorBinOutDlg", {});
    EXPECT_EQ(data->MakeDialog(7), nullptr);
}

TEST(PageRegistryTest, DataIdsOfTheComponents)
{
    rectest::Recorder recorder;
    // Different components may share an id: the interface and the network both have 18812, and the
    // voltage, work and event recordings all have 18821. An id therefore does not identify a
    // component.
    const std::pair<VkCfgComp*, uint16_t> cases[] = {
        {&recorder.Interface(), 18812},
        {&recorder.Network(), 18812},
        {&recorder.Common(), 18819},
        {&recorder.Continuous(kStrVoltage), 18821},
        {&recorder.Work(), 18821},
        {&recorder.Event(kStrVoltage), 18821},
        {recorder.Event(kStrHarmonicVoltage).Harmonics(), 3024},
        {recorder.Root().GetComp(LoadResString(kStrBasics)), 18820},
    };
    for (const auto& [component, id] : cases) {
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetCfgData()->Id(), id) << component->GetName();
    }
}

TEST(PageRegistryTest, PagesAndStringsServeSeveralThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &made] {
            // Four threads share two names, so threads 0 and 2 keep replacing and calling the same
            // entry while 1 and 3 do so with the other.
            const std::string design = "Design" + std::to_string(t % 2);
            for (int i = 0; i < 200; ++i) {
                RegisterPage(design, [&made](int, VkCfgDataMgr*, XCfgManager*) -> XCfgPage* {
                    ++made;
                    return nullptr;
                });
                // The factory that runs may be the one the other thread entered, but both count in
                // the same variable. Each call finds some factory, which gives 4 * 200 = 800 in
                // the end.
                MakePage(design, 0, nullptr, nullptr);
                EXPECT_EQ(LoadResString(kStrDevice), "KORVEN Q");
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(made.load(), 800);
    // The factories hold a reference to the local counter, so they must leave the registry before
    // this test returns.
    RegisterPage("Design0", {});
    RegisterPage("Design1", {});
}

class DescriptionTest : public plat::testing::TempDirTest {};

TEST_F(DescriptionTest, SectionsByHeaderWithCrLfOrLfLines)
{
    // Line ends are mixed on purpose. A header counts only if the whole line matches, so
    // "[GR_DEVICE] " with its trailing blank opens no section, yet it ends the one before it. The
    // last line has no line end at all and still comes back with CR LF.
    const std::string file =
        tmp.Write("KorQDev.txt",
                  "[GR_DEVICE]\r\nEins\r\n\r\nZwei\r\n[UK_DEVICE]\r\nOne\r\n"
                  "[GR_DEVICE] \r\nnot this\r\n[GR_BASICS]\nBasis\n[note]\nnot this\n"
                  "[GR_DEVICE]\nDrei");
    struct Case {
        const char* header;
        const char* text;
    };
    const Case cases[] = {
        {"[GR_DEVICE]", "Eins\r\n\r\nZwei\r\nDrei\r\n"},  // both sections, empty line kept
        {"[GR_BASICS]", "Basis\r\n"},                     // a "[" line that is no header ends it
        {"[UK_DEVICE]", "One\r\n"},
        {"[GR_EVENT]", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDescription(file, c.header), c.text) << c.header;
    // A missing file reads like a missing section, as empty text and not as an error.
    EXPECT_EQ(ReadDescription(tmp.File("missing.txt"), "[GR_DEVICE]"), "");
}

TEST_F(DescriptionTest, HeadersByContainerNameAndTheShippedFile)
{
    EXPECT_EQ(SectionHeader(ContainerSectionFormat("Grundeinstellungen"), "GR"), "[GR_BASICS]");
    EXPECT_EQ(SectionHeader(ContainerSectionFormat("kontinuierliche Messung"), "GR"),
              "[GR_CONTINUOUS]");
    EXPECT_EQ(SectionHeader(ContainerSectionFormat("Messung bei St\xF6rung"), "GR"), "[GR_EVENT]");
    EXPECT_EQ(SectionHeader(ContainerSectionFormat("KORVEN Q"), "UK"), "[UK_DEVICE]");
    // The container name is matched with its case: "KORVEN Q" has a section, "Korven Q" gives an
    // empty format.
    EXPECT_EQ(ContainerSectionFormat("Korven Q"), "");
    EXPECT_EQ(SectionHeader(kDeviceSection, "GR"), "[GR_DEVICE]");

    const std::string shipped = DescriptionFilePath();
    EXPECT_NE(shipped.find("/KorQDev.txt"), std::string::npos);
    // Each of the four section formats needs a German text in the shipped file; removing or
    // renaming a section there fails here.
    for (const char* format : {"[%s_DEVICE]", "[%s_BASICS]", "[%s_CONTINUOUS]", "[%s_EVENT]"})
        EXPECT_NE(ReadDescription(shipped, SectionHeader(format, "GR")), "") << format;
}

}  // namespace
